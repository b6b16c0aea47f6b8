#include "app/openssl/OpenSslOnDemand.h"

#include <QLibrary>
#include <memory>
#include <mutex>
#include <utility>

#include "app/openssl/OpenSslModule.h"
#include "platform/error/PlatformError.h"

namespace quillora {

namespace {

// Loads the module on first use; it stays loaded for the rest of the run, as
// the code of what it made lives there.
class ModuleLoader {
 public:
  explicit ModuleLoader(QString path) : path_(std::move(path)) {}

  // nullptr when the module cannot be loaded; failure() then says why.
  const OpenSslModule* module() {
    std::call_once(loaded_, [this] {
      QLibrary library(path_);
      using Entry = const OpenSslModule* (*)();
      if (const auto entry = reinterpret_cast<Entry>(library.resolve(kOpenSslModuleEntry))) {
        module_ = entry();
      } else {
        failure_ = library.errorString().toStdU16String();
      }
    });
    return module_;
  }

  const std::u16string& failure() const { return failure_; }

 private:
  QString path_;
  std::once_flag loaded_;
  const OpenSslModule* module_ = nullptr;
  std::u16string failure_;
};

class ModuleProtector final : public TextProtector {
 public:
  ModuleProtector(std::shared_ptr<ModuleLoader> loader, std::filesystem::path keyFile)
      : loader_(std::move(loader)), keyFile_(std::move(keyFile)) {}

  // Empty stays empty without the module.
  std::u16string Protect(std::u16string_view plain) const override {
    if (plain.empty()) return {};
    const TextProtector* protector = Protector();
    if (protector == nullptr) throw PlatformError(u"The text cannot be protected: " + loader_->failure());
    return protector->Protect(plain);
  }

  std::u16string Unprotect(std::u16string_view stored) const override {
    if (stored.empty()) return {};
    const TextProtector* protector = Protector();
    return protector != nullptr ? protector->Unprotect(stored) : std::u16string();
  }

 private:
  const TextProtector* Protector() const {
    std::call_once(made_, [this] {
      if (const OpenSslModule* module = loader_->module()) protector_ = module->makeProtector(keyFile_);
    });
    return protector_.get();
  }

  std::shared_ptr<ModuleLoader> loader_;
  std::filesystem::path keyFile_;
  mutable std::once_flag made_;
  mutable std::unique_ptr<TextProtector> protector_;
};

}  // namespace

void UseOpenSslModule(Services& services, const QString& modulePath, std::filesystem::path keyFile) {
  const auto loader = std::make_shared<ModuleLoader>(modulePath);
  services.sendRequest = [loader](const http::Endpoint& endpoint, const http::TlsSettings& tls,
                                  const http::Timeouts& timeouts, std::size_t maxBody, std::string_view request) {
    const OpenSslModule* module = loader->module();
    if (module == nullptr) {
      return http::Outcome(http::Failure{http::FailureKind::Network, 0,
                                         "the OpenSSL module cannot be loaded: " + QString::fromStdU16String(
                                             loader->failure()).toStdString()});
    }
    return module->send(endpoint, tls, timeouts, maxBody, request);
  };
  services.protector = std::make_shared<ModuleProtector>(loader, std::move(keyFile));
}

QString OpenSslModulePath(const std::filesystem::path& programFolder) {
  return QString::fromStdU16String((programFolder / u"quillora_openssl").u16string());
}

}  // namespace quillora
