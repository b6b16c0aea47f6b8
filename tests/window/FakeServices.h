// Services for window tests: a private program folder, boxes and dialogs that
// record what they would have shown and answer from a script.
#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

#include "ui/Prompts.h"
#include "ui/Services.h"

namespace quillora::testing {

class RecordingPrompts final : public Prompts {
 public:
  void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
  void ShowError(QWidget*, const QString& text) override { errors.push_back(text); }
  std::optional<QString> AskTextFileToOpen(QWidget*) override { return Answer(); }
  std::optional<QString> AskMp3FileToSave(QWidget*, const QString& proposedName) override {
    proposedNames.push_back(proposedName);
    return Answer();
  }

  QStringList messages;
  QStringList errors;
  QStringList proposedNames;
  // What the next file dialogs answer; an empty text, or none left, is a cancel.
  QStringList fileAnswers;

 private:
  std::optional<QString> Answer() {
    const QString answer = fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    if (answer.isEmpty()) return std::nullopt;
    return answer;
  }
};

struct FakeWorld {
  FakeWorld() : prompts(std::make_shared<RecordingPrompts>()) {}

  Services MakeServices() {
    Services services;
    services.programFolder = std::filesystem::path(folder.path().toStdU16String()) / "";
    services.supportContact = QStringLiteral("12345");
    services.updatePage = QStringLiteral("https://update.example.test/");
    services.makerWeb = QStringLiteral("https://maker.example.test");
    services.prompts = prompts;
    services.openAddress = [this](const QUrl& address) { openedAddresses.push_back(address); };
    return services;
  }

  QString FilePath(const QString& name) const { return folder.filePath(name); }

  QTemporaryDir folder;
  std::shared_ptr<RecordingPrompts> prompts;
  QList<QUrl> openedAddresses;
};

}  // namespace quillora::testing
