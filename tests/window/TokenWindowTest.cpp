// The token request, the token cache and the credentials file, driven through
// the window against a loopback OAuth endpoint.
#include <QApplication>
#include <QDirIterator>
#include <QtTest>

#include <chrono>
#include <optional>

#include "tests/support/wire/NeverAccepting.h"
#include "tests/support/window/FakeServices.h"
#include "tests/support/window/WindowDriving.h"

namespace quillora {

using namespace testing;

namespace {

// Drives the token side of the window. Each test writes a Config.ini holding an AppID and a
// secret, and a test that needs a token endpoint serves a loopback fake through UseOAuth. It then
// opens a TForm1 and clicks Button_GetToken, Button4 or Button3, which saves. Checks read
// Edit_Token, the reply log Memo2 with the token starred, panel 0, the override cursor, the fake
// prompts, and the set.dat cache and Config.ini on disk. Some tests replace a member of Services
// before building the window: a send hook, shorter time-outs, or a protector that throws.
const std::string kToken = "24.6c5e1ff107f0e8bcef8c46d3424a0e78.2592000.1485516651.282335-10455099";
// A full reply; only access_token goes into the box, and the other members stay readable in the
// log.
const std::string kTokenReply = "{\"access_token\":\"" + kToken +
                                "\",\"session_key\":\"9mzdCyse\",\"scope\":\"public audio_tts_post\","
                                "\"refresh_token\":\"25.f546\",\"session_secret\":\"e7307\",\"expires_in\":2592000}";
// Searched for on disk after a save, to show it never stands there in the clear.
const QByteArray kSecret = "SuperSecretClientSecret0123";

// A protector that fails as nothing is prepared for, as running out of memory
// does.
class ExhaustedProtector final : public TextProtector {
 public:
  // Both calls throw bad_alloc, which reaches the window's catch-all report.
  std::u16string Protect(std::u16string_view) const override { throw std::bad_alloc(); }
  std::u16string Unprotect(std::u16string_view) const override { throw std::bad_alloc(); }
};

}  // namespace

class TokenWindowTest : public QObject {
  Q_OBJECT

 private:
  // Builds and shows a window on the world's current services, leaving the token box as the window
  // fills it.
  std::unique_ptr<TForm1> Open() {
    auto form = std::make_unique<TForm1>(world_->MakeServices());
    form->show();
    return form;
  }
  // Serves one scripted reply and points the world's OAuth endpoint and trust at it, so windows
  // opened afterwards use it.
  void UseOAuth(const std::string& reply) {
    oauth_ = Serve(reply);
    world_->endpointOfOAuth = oauth_->Address();
    world_->tls = oauth_->Trust();
  }
  QString Path(const char* name) const { return world_->FilePath(QLatin1String(name)); }

  std::unique_ptr<FakeWorld> world_;
  std::unique_ptr<wire::FakeService> oauth_;

 private slots:
  void init() {
    world_ = std::make_unique<FakeWorld>();
    // Every test starts from these credentials, with CR LF line ends.
    WriteFile(Path("Config.ini"), "[参数]\r\nAppID=myAppId\r\nSecretKey=" + kSecret + "\r\n");
  }
  void cleanup() {
    oauth_.reset();
    world_.reset();
  }

  void TokenFoundIsShownLoggedMaskedAndCached() {
    UseOAuth(HttpReply("200 OK", "application/json", kTokenReply));
    auto form = Open();
    Click(*form, "Button_GetToken");

    QCOMPARE(Control<QLineEdit>(*form, "Edit_Token")->text(), QString::fromStdString(kToken));
    const QString log = Control<QPlainTextEdit>(*form, "Memo2")->toPlainText();
    QVERIFY(!log.contains(QString::fromStdString(kToken)));
    // The token is starred character for character, and the other members stay in the clear.
    QVERIFY(log.contains(QStringLiteral("\"access_token\":\"") + QString(int(kToken.size()), '*') + '"'));
    QVERIFY(log.contains(QStringLiteral("\"scope\":\"public audio_tts_post\"")));
    // After the request panel 0 is empty again, the wait cursor is gone and no message was shown.
    QCOMPARE(Panel(*form, 0), QString());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(world_->prompts->messages.isEmpty());

    // The request carried the credentials of Config.ini.
    const auto requests = oauth_->Requests();
    QCOMPARE(requests.size(), std::size_t{1});
    // An HTTP/1.0 POST whose body holds the AppID line read from Config.ini.
    QVERIFY(requests[0].starts_with("POST /oauth/2.0/token HTTP/1.0\r\n"));
    QVERIFY(requests[0].find("\r\n\r\nmyAppId\r\n") != std::string::npos);

    // Cached, and restored by the next start even after the box was emptied.
    Click(*form, "Button4");
    QCOMPARE(Control<QLineEdit>(*form, "Edit_Token")->text(), QString());
    form.reset();
    QCOMPARE(Control<QLineEdit>(*Open(), "Edit_Token")->text(), QString::fromStdString(kToken));
  }

  // Whatever the cut takes is starred in the log, wherever it stands, also
  // where the masking by member names does not reach it.
  void CutTokenIsStarredWhereverItStands_data() {
    QTest::addColumn<QString>("reply");
    QTest::newRow("blank inside the name's quotes") << QStringLiteral("{\"access_token \":\"X7tok\"}");
    QTest::newRow("single-quoted name") << QStringLiteral("{'access_token':\"X7tok\"}");
    QTest::newRow("equals sign") << QStringLiteral("access_token=\"X7tok\"");
    QTest::newRow("also in another member") << QStringLiteral("{\"access_token\":\"X7tok\",\"note\":\"got X7tok\"}");
  }
  void CutTokenIsStarredWhereverItStands() {
    QFETCH(QString, reply);
    UseOAuth(HttpReply("200 OK", "application/json", reply.toStdString()));
    auto form = Open();
    Click(*form, "Button_GetToken");
    QCOMPARE(Control<QLineEdit>(*form, "Edit_Token")->text(), QStringLiteral("X7tok"));
    // Every occurrence of the cut token is replaced by five stars, even outside access_token.
    QCOMPARE(Control<QPlainTextEdit>(*form, "Memo2")->toPlainText(),
             QString(reply).replace(QStringLiteral("X7tok"), QStringLiteral("*****")));
  }

  void ReplyWithoutTokenIsLoggedAndNothingStored() {
    UseOAuth(HttpReply("200 OK", "application/json", "{\"error\":\"none here\"}"));
    auto form = Open();
    Click(*form, "Button_GetToken");
    // A reply without a token is messaged and logged raw, and no set.dat is written.
    QCOMPARE(world_->prompts->messages, QStringList{QStringLiteral("取得的token为空")});
    QCOMPARE(Control<QPlainTextEdit>(*form, "Memo2")->toPlainText(), QStringLiteral("{\"error\":\"none here\"}"));
    QCOMPARE(Control<QLineEdit>(*form, "Edit_Token")->text(), QString());
    QCOMPARE(Panel(*form, 0), QString());
    QVERIFY(!QFile::exists(Path("set.dat")));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void FailedRequestShowsTheFailureTextOnly_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("401 with a JSON body") << false;
    QTest::newRow("connection refused") << true;
  }
  void FailedRequestShowsTheFailureTextOnly() {
    QFETCH(bool, refused);
    if (!refused) {
      UseOAuth(HttpReply("401 Unauthorized", "application/json",
                         "{\"error\":\"invalid_client\",\"error_description\":\"unknown client id\"}"));
    }
    auto form = Open();
    Click(*form, "Button_GetToken");
    QCOMPARE(Panel(*form, 0), QStringLiteral("获取token出错,请联系客服QQ12345"));
    // A failure shows only the panel text: the log stays empty, even for a 401 that carries a JSON
    // body.
    QCOMPARE(Control<QPlainTextEdit>(*form, "Memo2")->toPlainText(), QString());
    QCOMPARE(Control<QLineEdit>(*form, "Edit_Token")->text(), QString());
    QVERIFY(world_->prompts->messages.isEmpty());
    QVERIFY(!QFile::exists(Path("set.dat")));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  // Seen from inside the request, while the window waits for it.
  void TheRunningStateShowsWhileTheRequestRuns() {
    UseOAuth(HttpReply("200 OK", "application/json", kTokenReply));
    // Set once the form exists; the hook only runs during the click.
    TForm1* shown = nullptr;
    QString panelDuring;
    std::optional<Qt::CursorShape> cursorDuring;
    Services services = world_->MakeServices();
    // The hook runs inside the request and reads the panel and cursor as the window shows them
    // while it waits. It then passes the request on to the real http::Send.
    services.send = [&](const http::Route& route, const http::BodyLimitFor& bodyLimit, std::string_view request) {
      panelDuring = Panel(*shown, 0);
      if (const QCursor* cursor = QApplication::overrideCursor()) cursorDuring = cursor->shape();
      return http::Send(route, bodyLimit, request);
    };
    TForm1 form(std::move(services));
    shown = &form;
    form.show();
    Click(form, "Button_GetToken");
    QCOMPARE(panelDuring, QStringLiteral("正在获取token请稍候..."));
    QCOMPARE(cursorDuring, std::optional<Qt::CursorShape>(Qt::WaitCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(Panel(form, 0), QString());
  }

  void EachReplyAddsALineToTheLog() {
    UseOAuth(HttpReply("200 OK", "application/json", "{\"error\":\"none here\"}"));
    auto form = Open();
    Click(*form, "Button_GetToken");
    Click(*form, "Button_GetToken");
    QCOMPARE(oauth_->Requests().size(), std::size_t{2});
    // Each reply adds its own line to the log.
    QCOMPARE(Control<QPlainTextEdit>(*form, "Memo2")->toPlainText(),
             QStringLiteral("{\"error\":\"none here\"}\n{\"error\":\"none here\"}"));
  }

  // The cut takes at most 239 characters: a longer token comes out empty, and
  // the cache then holds the expiry alone.
  void ATokenTooLongForTheCutIsStoredEmpty() {
    // 240 characters is one past the cut's 239, so the token comes out empty, no message is shown
    // and set.dat holds only a time= line.
    UseOAuth(HttpReply("200 OK", "application/json", "{\"access_token\":\"" + std::string(240, 'a') + "\"}"));
    auto form = Open();
    Click(*form, "Button_GetToken");
    QCOMPARE(Control<QLineEdit>(*form, "Edit_Token")->text(), QString());
    QVERIFY(world_->prompts->messages.isEmpty());
    const QByteArray cache = ReadFile(Path("set.dat"));
    QVERIFY2(QRegularExpression(QStringLiteral("^time=\\d+\r\n$")).match(QString::fromLatin1(cache)).hasMatch(),
             cache.constData());
  }

  void ACacheThatCannotBeWrittenIsReportedAndTheTokenStays() {
    UseOAuth(HttpReply("200 OK", "application/json", kTokenReply));
    // A read-only cache makes the write fail with Permission denied. The token still reaches the
    // box, and the old cache content stays.
    WriteFile(Path("set.dat"), "time=0\r\n");
    QFile::setPermissions(Path("set.dat"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    auto form = Open();
    Click(*form, "Button_GetToken");
    QCOMPARE(world_->prompts->errors,
             QStringList{QStringLiteral("Cannot create file \"%1\". Permission denied.").arg(Path("set.dat"))});
    QCOMPARE(Control<QLineEdit>(*form, "Edit_Token")->text(), QString::fromStdString(kToken));
    QCOMPARE(ReadFile(Path("set.dat")), QByteArray("time=0\r\n"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  // A peer whose queue of connections is full never accepts: the connect
  // time-out ends the request, long before the read time-out could.
  void APeerThatNeverAcceptsFailsAtTheConnectTimeout() {
    const wire::NeverAccepting peer;
    world_->endpointOfOAuth = {"127.0.0.1", peer.Port()};
    Services services = world_->MakeServices();
    // 300 ms to connect against 60 s to read: finishing well under 30 s shows the connect time-out
    // ended the request.
    services.tokenRoute.timeouts = {std::chrono::milliseconds(300), std::chrono::seconds(60)};
    TForm1 form(std::move(services));
    form.show();
    const auto started = std::chrono::steady_clock::now();
    Click(form, "Button_GetToken");
    QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::seconds(30));
    QCOMPARE(Panel(form, 0), QStringLiteral("获取token出错,请联系客服QQ12345"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void AnyTokenInTheBoxAsksNothing() {
    UseOAuth(HttpReply("200 OK", "application/json", kTokenReply));
    auto form = Open();
    // Even a single blank counts as a token, so no request is sent.
    Control<QLineEdit>(*form, "Edit_Token")->setText(QStringLiteral(" "));
    Click(*form, "Button_GetToken");
    QCOMPARE(world_->prompts->messages, QStringList{QStringLiteral("当前已经有token了，请不要重复申请")});
    QVERIFY(oauth_->Requests().empty());
  }

  void BadCacheIsReportedAndTheWindowComesUpWhole() {
    // time=12x is no integer. The load reports it and leaves the token box empty, yet AppID is
    // still read and the player is hidden.
    WriteFile(Path("set.dat"), "token=abc\r\ntime=12x\r\n");
    auto form = Open();
    QCOMPARE(world_->prompts->errors, QStringList{QStringLiteral("'12x' is not a valid integer value.")});
    QCOMPARE(Control<QLineEdit>(*form, "Edit_Token")->text(), QString());
    QCOMPARE(Control<QLineEdit>(*form, "Edit_AppID")->text(), QStringLiteral("myAppId"));
    QVERIFY(Control(*form, "MediaPlayer1")->isHidden());
  }

  // A Config.ini far too large to be one, here a sparse file as `truncate -s
  // 1T` leaves it: told once, the window still comes up whole, and a save
  // refuses the file in the same words.
  void ConfigTooLargeIsToldAndNeverWritten() {
    const QByteArray stored = ReadFile(Path("Config.ini"));
    // 1 << 40 bytes, the 1,099,511,627,776 the message quotes.
    constexpr qint64 kTebibyte = qint64{1} << 40;
    QFile config(Path("Config.ini"));
    QVERIFY(config.resize(kTebibyte));
    auto form = Open();
    const QString tooLarge =
        QStringLiteral("Cannot open file \"%1\". File too large (1099511627776 bytes)").arg(Path("Config.ini"));
    QCOMPARE(world_->prompts->errors, QStringList{tooLarge});
    QCOMPARE(Control<QLineEdit>(*form, "Edit_AppID")->text(), QString());
    QCOMPARE(Control<QLineEdit>(*form, "Edit_SecretKey")->text(), QString());
    QVERIFY(Control(*form, "MediaPlayer1")->isHidden());

    // A save is refused with the same message, and the file keeps its size and its first bytes.
    Click(*form, "Button3");
    QCOMPARE(world_->prompts->errors, QStringList({tooLarge, tooLarge}));
    QCOMPARE(QFileInfo(config).size(), kTebibyte);
    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(config.read(stored.size()), stored);
  }

  // Whatever fails in loading the credentials, the box says so and the window
  // comes up whole all the same.
  void UnforeseenFailureOfTheLoadIsToldAndTheWindowComesUpWhole() {
    Services services = world_->MakeServices();
    services.protector = std::make_shared<ExhaustedProtector>();
    // Only construction is under test here.
    const TForm1 form(std::move(services));
    // The report ends in a period, and the title and the hidden player show the rest of the setup
    // still ran.
    QCOMPARE(world_->prompts->errors, QStringList{QStringLiteral("std::bad_alloc.")});
    QCOMPARE(form.windowTitle(), QStringLiteral("文本语音合成系统1.01.20180207"));
    QVERIFY(Control(form, "MediaPlayer1")->isHidden());
  }

  void SaveWritesBothKeysAndProtectsTheSecret() {
    UseOAuth(HttpReply("200 OK", "application/json", kTokenReply));
    auto form = Open();
    Click(*form, "Button_GetToken");
    // Saved after a token was fetched, so both the secret and the token could have reached some
    // file.
    Click(*form, "Button3");
    QVERIFY(world_->prompts->errors.isEmpty());
    const QByteArray config = ReadFile(Path("Config.ini"));
    QVERIFY(config.startsWith("[参数]\r\nAppID=myAppId\r\nSecretKey="));
    // Neither the secret nor the token stands in the clear in any file of the program folder.
    QDirIterator files(world_->folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QByteArray bytes = ReadFile(files.next());
      QVERIFY2(!bytes.contains(kSecret), qPrintable(files.filePath()));
      QVERIFY2(!bytes.contains(QByteArray::fromStdString(kToken)), qPrintable(files.filePath()));
    }
    // The next start reads the same plain secret back.
    form.reset();
    // A new window shows the secret in plain text, read back through the protector.
    QCOMPARE(Control<QLineEdit>(*Open(), "Edit_SecretKey")->text(), QString::fromLatin1(kSecret));
  }

  void SaveWithoutAFileCreatesBothKeysEmpty() {
    QFile::remove(Path("Config.ini"));
    auto form = Open();
    Click(*form, "Button3");
    // Without a Config.ini, a save writes the section and both keys empty, with CR LF line ends.
    QCOMPARE(ReadFile(Path("Config.ini")), QByteArray("[参数]\r\nAppID=\r\nSecretKey=\r\n"));
  }

  void SaveToAReadOnlyFileReportsIt() {
    auto form = Open();
    // Made read-only after the window opened, so the load itself is unaffected.
    QFile::setPermissions(Path("Config.ini"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    Click(*form, "Button3");
    QCOMPARE(world_->prompts->errors, QStringList{QStringLiteral("Unable to write to ") + Path("Config.ini") + "."});
    // The file keeps what init wrote, the secret still in the clear.
    QVERIFY(ReadFile(Path("Config.ini")).contains(kSecret));
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::TokenWindowTest)
#include "TokenWindowTest.moc"
