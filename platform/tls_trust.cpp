/*
 * Turns setting texts into TLS rules and server names, and a PEM certificate into the pin of its
 * public key. A Host setting passes through tlsServerOfHost to tlsServerName, and the resulting
 * name completes the key's setting name in tlsKeySetting. Both ways of naming a server thus share
 * one normal form, on which finding a recorded key depends.
 */
#include "platform/tls_trust.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <QStringList>

#include <netdb.h>
#include <netinet/in.h>

#include <cstdint>
#include <memory>

namespace kestova {

TlsRule tlsRuleFromText(const QString& text)
{
    const QString rule = text.toLower();
    if (rule.isEmpty() || rule == QLatin1String("auto"))
        return TlsRule::Auto;
    if (rule == QLatin1String("off"))
        return TlsRule::Off;
    return TlsRule::Require;
}

QString tlsRuleText(TlsRule rule)
{
    switch (rule) {
    case TlsRule::Auto:
        return QStringLiteral("auto");
    case TlsRule::Off:
        return QStringLiteral("off");
    // Require leaves the switch for the return below, so a value outside the enum also reads as
    // "require".
    case TlsRule::Require:
        break;
    }
    return QStringLiteral("require");
}

QString tlsServerName(const QString& host, int port)
{
    QString name = host.trimmed().toLower();
    // "[::1]" with port 990 becomes "::1:990".
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    return name + QLatin1Char(':') + QString::number(port > 0 ? port : 21);
}

QString tlsServerOfHost(const QString& host)
{
    const QStringList words = host.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int port = 21;
    // Words after the second are ignored.
    if (words.size() > 1) {
        bool number = false;
        port = words[1].toInt(&number);
        if (!number) {
            const servent* service = getservbyname(words[1].toLocal8Bit().constData(), "tcp");
            // The service entry holds its port in network byte order. An unknown service gives 0,
            // which tlsServerName turns into 21.
            port = service ? ntohs(static_cast<std::uint16_t>(service->s_port)) : 0;
        }
    }
    return tlsServerName(words.value(0), port);
}

QString tlsKeySetting(const QString& server)
{
    return QStringLiteral("FtpKey ") + server;
}

QString publicKeyPin(const QByteArray& pem)
{
    // The chain may come with other text, even on the line where the first certificate begins.
    const qsizetype begin = pem.indexOf("-----BEGIN CERTIFICATE-----");
    if (begin < 0)
        return {};
    // The PEM reader looks for the marker at the start of a line, so whatever stands before it is
    // cut off.
    const QByteArray first = pem.mid(begin);
    // The BIO reads from the memory of `first` without copying it, so `first` must outlive it.
    const std::unique_ptr<BIO, decltype(&BIO_free)> input(
        BIO_new_mem_buf(first.constData(), static_cast<int>(first.size())), BIO_free);
    if (!input)
        return {};
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr), X509_free);
    if (!certificate)
        return {};
    // A null pointer makes i2d_X509_PUBKEY allocate the buffer, which is released below with
    // OPENSSL_free.
    unsigned char* der = nullptr;
    const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate.get()), &der);
    if (length <= 0)
        return {};
    // Only the public key is hashed, not the certificate, so a certificate renewed with the same
    // key keeps its pin. The 32 bytes become 44 base64 characters.
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256(der, static_cast<size_t>(length), reinterpret_cast<unsigned char*>(digest.data()));
    OPENSSL_free(der);
    return QStringLiteral("sha256//") + QString::fromLatin1(digest.toBase64());
}

} // namespace kestova
