// The services the program reaches through its OpenSSL module: a request and
// the user's protector work through the built module as they do directly, and
// a missing module fails each of them the way its contract allows.
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <variant>

#include "app/openssl/OpenSslOnDemand.h"
#include "platform/error/PlatformError.h"
#include "platform/protect/UserTextProtector.h"
#include "tests/wire/FakeService.h"

namespace quillora {

class OpenSslModuleTest : public QObject {
  Q_OBJECT

 private slots:
  void requestsAndSecretsGoThroughTheModule() {
    wire::FakeService service({}, {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    QTemporaryDir keys;
    const std::filesystem::path keyFile = std::filesystem::path(keys.path().toStdU16String()) / "k" / "protect.key";
    Services services;
    UseOpenSslModule(services, QStringLiteral(QUILLORA_OPENSSL_MODULE), keyFile);

    const http::Outcome outcome = services.sendRequest(service.endpoint(), service.tls(), {}, 1024, "GET / HTTP/1.1\r\n\r\n");
    const auto* reply = std::get_if<http::Reply>(&outcome);
    QVERIFY(reply != nullptr);
    QCOMPARE(reply->body, std::string("ok"));

    // The same form as the protector linked in: what the program saved before reads back.
    const std::u16string stored = services.protector->Protect(u"密钥 secret");
    QVERIFY(UserTextProtector::IsProtected(stored));
    QVERIFY(std::filesystem::exists(keyFile));
    QVERIFY(UserTextProtector(keyFile).Unprotect(stored) == u"密钥 secret");
    QVERIFY(services.protector->Unprotect(UserTextProtector(keyFile).Protect(u"other")) == u"other");
  }

  void withoutTheModuleRequestsFailAndSecretsReadEmpty() {
    QTemporaryDir keys;
    const std::filesystem::path keyFile = std::filesystem::path(keys.path().toStdU16String()) / "protect.key";
    Services services;
    UseOpenSslModule(services, keys.filePath(QStringLiteral("quillora_openssl")), keyFile);

    const http::Outcome outcome = services.sendRequest({"localhost", 9}, {}, {}, 1024, "GET / HTTP/1.1\r\n\r\n");
    const auto* failure = std::get_if<http::Failure>(&outcome);
    QVERIFY(failure != nullptr);
    QCOMPARE(failure->kind, http::FailureKind::Network);

    QVERIFY_THROWS_EXCEPTION(PlatformError, services.protector->Protect(u"secret"));
    QVERIFY(services.protector->Unprotect(UserTextProtector(keyFile).Protect(u"secret")).empty());
    // Empty values need no module either way.
    QVERIFY(services.protector->Protect(u"").empty());
    QVERIFY(services.protector->Unprotect(u"").empty());
  }
};

}  // namespace quillora

QTEST_GUILESS_MAIN(quillora::OpenSslModuleTest)
#include "OpenSslModuleTest.moc"
