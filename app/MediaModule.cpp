#include "app/MediaModule.h"

#include <QLibrary>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/files/ProgramFolder.h"

namespace quillora {

namespace {

class UnavailablePlayer final : public AudioPlayer {
 public:
  explicit UnavailablePlayer(const QString& reason) : reason_(reason.toStdString()) {}
  void Open(const std::filesystem::path&) override { throw std::runtime_error(reason_); }
  void Play() override { throw std::runtime_error(reason_); }
  void Stop() override {}
  void OpenPieces(const std::filesystem::path&, std::uint64_t) override { throw std::runtime_error(reason_); }
  void PiecesReach(std::uint64_t) override { throw std::runtime_error(reason_); }
  void EndPieces() override {}

 private:
  std::string reason_;
};

}  // namespace

std::variant<MakeMediaPlayer, QString> LoadMediaModule(const QString& path) {
  QLibrary library(path);
  if (const auto make = reinterpret_cast<MakeMediaPlayer>(library.resolve("quillora_make_audio_player"))) return make;
  return library.errorString();
}

QString MediaModulePath() { return QString::fromStdU16String((ExecutableFolder() / u"quillora_media").u16string()); }

MediaPlayerWidget::BackendFactory MediaModulePlayers(const QString& path) {
  auto module = std::make_shared<std::optional<std::variant<MakeMediaPlayer, QString>>>();
  return [path, module](QObject* owner) -> std::unique_ptr<AudioPlayer> {
    if (!*module) *module = LoadMediaModule(path);
    if (const auto* make = std::get_if<MakeMediaPlayer>(&**module)) return std::unique_ptr<AudioPlayer>((*make)(owner));
    return std::make_unique<UnavailablePlayer>(std::get<QString>(**module));
  };
}

}  // namespace quillora
