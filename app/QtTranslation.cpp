#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace quillora {

namespace {

// Qt 6 asks for the kinds of file the file dialog lists ("Folder", "%1 File")
// under QAbstractFileIconProvider; Debian's Chinese translation still has them
// under QFileDialog, where Qt 5 asked, and is asked there for them too.
class QtBaseTranslator final : public QTranslator {
 public:
  QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override {
    QString text = QTranslator::translate(context, sourceText, disambiguation, n);
    if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0) {
      text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
    }
    return text;
  }
};

}  // namespace

QString QtTranslationFolder() {
#ifdef _WIN32
  return QCoreApplication::applicationDirPath();
#else
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

std::unique_ptr<QTranslator> InstallQtTranslation(const QString& folder) {
  auto translator = std::make_unique<QtBaseTranslator>();
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) return nullptr;
  QCoreApplication::installTranslator(translator.get());
  return translator;
}

}  // namespace quillora
