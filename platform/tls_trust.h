#pragma once

// How connections to an FTP server use TLS, and the server keys trusted on first use.

#include <QByteArray>
#include <QString>

namespace kestova {

// auto: TLS whenever the server offers it, its key trusted on first use and pinned afterwards;
// require: TLS with the certificate checked against the system's CAs; off: never TLS.
enum class TlsRule { Auto, Require, Off };

// The rule that a setting's text names: auto when it is empty, auto, require or off in any
// letter case as written, require for anything else (a misspelt rule never lowers protection).
TlsRule tlsRuleFromText(const QString& text);
QString tlsRuleText(TlsRule rule);

// Where the rule and the recorded keys come from. A key is "sha256//" and the base64 SHA-256 of
// the server's DER public key, as curl pins it; a server is named "host:port".
class TlsTrust {
public:
    virtual ~TlsTrust() = default;
    virtual TlsRule rule() = 0;
    // The key recorded for `server`, or the empty text.
    virtual QString recordedKey(const QString& server) = 0;
    virtual void recordKey(const QString& server, const QString& key) = 0;
};

// A server's name for its recorded key: the host in lower case (an IPv6 address without its
// brackets) and the port, 21 when none is given.
QString tlsServerName(const QString& host, int port = 21);

// The server that a Post Office's Host setting names: its first word, and the port its second
// word gives, a number or a service's name (21 without one).
QString tlsServerOfHost(const QString& host);

// The setting that holds a server's recorded key: "FtpKey host:port". Emptying or removing it
// makes the next contact record the key anew.
QString tlsKeySetting(const QString& server);

// The pin of the first certificate in `pem` (PEM text, as curl gives the chain), or the empty
// text when it holds none that can be read.
QString publicKeyPin(const QByteArray& pem);

} // namespace kestova
