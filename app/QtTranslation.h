// Qt's own texts (the boxes' buttons, the file dialogs, the text boxes' menus)
// in Chinese, as every text of the window is, whatever the system's language.
#pragma once

#include <QString>
#include <QTranslator>
#include <memory>

namespace quillora {

// Where Qt's Chinese translation is: beside the program on Windows, where the
// zip carries it; elsewhere Qt's own translations folder, which Debian's
// qt6-translations-l10n fills.
QString QtTranslationFolder();

// Installs Qt's Chinese translation from the folder into the application, for
// as long as the translator returned lives. A folder without it gives none,
// and Qt's texts stay English.
std::unique_ptr<QTranslator> InstallQtTranslation(const QString& folder);

}  // namespace quillora
