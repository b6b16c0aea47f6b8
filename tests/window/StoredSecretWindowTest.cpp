// Stored secrets through the window when the user's key cannot be used for
// now: plain values are still read, the failure is told once, and "保存配置"
// keeps the stored secret the box could not show.
#include <QtTest>
#include <sys/stat.h>

#include "tests/support/window/FakeServices.h"
#include "tests/support/window/WindowDriving.h"

namespace quillora {

using namespace testing;

namespace {

QByteArray Bytes(const std::u16string& text) { return QString::fromStdU16String(text).toUtf8(); }

// The user's protector, whose key fails another way once it has failed: put
// right in its mode, but no longer a key, as a repair half done between two
// reads would leave it.
class KeyFailingAgainOtherwise final : public TextProtector {
 public:
  explicit KeyFailingAgainOtherwise(std::filesystem::path keyFile)
      : keyFile_(std::move(keyFile)), protector_(keyFile_) {}
  std::u16string Protect(std::u16string_view plain) const override { return protector_.Protect(plain); }
  std::u16string Unprotect(std::u16string_view stored) const override {
    try {
      return protector_.Unprotect(stored);
    } catch (...) {
      WriteFile(QString::fromStdU16String(keyFile_.u16string()), "not a key");
      ::chmod(keyFile_.c_str(), 0600);
      throw;
    }
  }

 private:
  std::filesystem::path keyFile_;
  UserTextProtector protector_;
};

}  // namespace

class StoredSecretWindowTest : public QObject {
  Q_OBJECT

 private:
  std::filesystem::path KeyFile() const {
    return std::filesystem::path(world_->keys.path().toStdU16String()) / "k" / "protect.key";
  }
  QString Path(const char* name) const { return world_->FilePath(QLatin1String(name)); }
  std::unique_ptr<TForm1> Open() {
    auto form = std::make_unique<TForm1>(world_->MakeServices());
    form->show();
    return form;
  }
  // Config.ini and set.dat each holding a value protected under the world's
  // key, then the key made unusable: readable by others, as a stray chmod
  // would leave it.
  void StoreProtectedValuesAndSpoilTheKey() {
    const UserTextProtector protector(KeyFile());
    storedSecret_ = Bytes(protector.Protect(u"the-client-secret"));
    WriteFile(Path("Config.ini"), "; 说明\r\n[参数]\r\nAppID=myAppId\r\nSecretKey=" + storedSecret_ + "\r\n");
    WriteFile(Path("set.dat"), "token=" + Bytes(protector.Protect(u"24.cached.token")) + "\r\ntime=99999999999\r\n");
    QCOMPARE(::chmod(KeyFile().c_str(), 0644), 0);
  }

  std::unique_ptr<FakeWorld> world_;
  QByteArray storedSecret_;

 private slots:
  void init() { world_ = std::make_unique<FakeWorld>(); }
  void cleanup() { world_.reset(); }

  void UnusableKeyIsToldOnceAndPlainValuesAreStillRead() {
    StoreProtectedValuesAndSpoilTheKey();
    auto form = Open();
    const QString keyFile = QString::fromStdU16String(KeyFile().u16string());
    QCOMPARE(world_->prompts->errors, QStringList({"Cannot open file \"" + keyFile +
                                                   "\". The file must belong to the user and be readable "
                                                   "and writable by the user alone (mode 0600)"}));
    QCOMPARE(Control<QLineEdit>(*form, "Edit_AppID")->text(), QStringLiteral("myAppId"));
    QCOMPARE(Control<QLineEdit>(*form, "Edit_SecretKey")->text(), QString());
    QCOMPARE(Control<QLineEdit>(*form, "Edit_Token")->text(), QString());
  }

  // One key, one box: the token cache's failure is the key's, and the stored
  // secret's is not told again even when the key fails another way by then.
  void UnusableKeyIsToldOnceThoughItFailsAnotherWayOnItsNextRead() {
    StoreProtectedValuesAndSpoilTheKey();
    Services services = world_->MakeServices();
    services.protector = std::make_shared<KeyFailingAgainOtherwise>(KeyFile());
    auto form = std::make_unique<TForm1>(std::move(services));
    const QString keyFile = QString::fromStdU16String(KeyFile().u16string());
    QCOMPARE(world_->prompts->errors, QStringList({"Cannot open file \"" + keyFile +
                                                   "\". The file must belong to the user and be readable "
                                                   "and writable by the user alone (mode 0600)"}));
    QCOMPARE(Control<QLineEdit>(*form, "Edit_AppID")->text(), QStringLiteral("myAppId"));
  }

  void SaveKeepsTheSecretItCouldNotRead() {
    StoreProtectedValuesAndSpoilTheKey();
    const QByteArray before = ReadFile(Path("Config.ini"));
    auto form = Open();
    Click(*form, "Button3");
    QCOMPARE(world_->prompts->errors.size(), 1);  // the start's box, nothing more
    QCOMPARE(ReadFile(Path("Config.ini")), before);

    // Once the key is put right, the secret is there as it was.
    QCOMPARE(::chmod(KeyFile().c_str(), 0600), 0);
    world_->prompts->errors.clear();
    auto again = Open();
    QCOMPARE(world_->prompts->errors, QStringList());
    QCOMPARE(Control<QLineEdit>(*again, "Edit_SecretKey")->text(), QStringLiteral("the-client-secret"));
  }

  void ChangedSecretIsNotWrittenWithAnUnusableKey() {
    StoreProtectedValuesAndSpoilTheKey();
    const QByteArray before = ReadFile(Path("Config.ini"));
    auto form = Open();
    Control<QLineEdit>(*form, "Edit_AppID")->setText(QStringLiteral("newAppId"));
    Control<QLineEdit>(*form, "Edit_SecretKey")->setText(QStringLiteral("a-new-secret"));
    Click(*form, "Button3");
    // Protecting comes first: its failure leaves both keys as they were.
    QCOMPARE(world_->prompts->errors.size(), 2);
    QCOMPARE(world_->prompts->errors.at(1), world_->prompts->errors.at(0));
    QCOMPARE(ReadFile(Path("Config.ini")), before);
  }

  void PlainValuesNeedNoKey() {
    QVERIFY(std::filesystem::create_directories(KeyFile().parent_path()));
    WriteFile(QString::fromStdU16String(KeyFile().u16string()), "not a key");
    WriteFile(Path("Config.ini"), "[参数]\r\nAppID=myAppId\r\nSecretKey=plain-secret\r\n");
    auto form = Open();
    QCOMPARE(world_->prompts->errors, QStringList());
    QCOMPARE(Control<QLineEdit>(*form, "Edit_SecretKey")->text(), QStringLiteral("plain-secret"));
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::StoredSecretWindowTest)
#include "StoredSecretWindowTest.moc"
