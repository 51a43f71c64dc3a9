#include "platform/qpro32.h"

#include <QFileInfo>

namespace kestova {

std::int16_t Exist(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    return info.isFile() ? -1 : 0;
}

namespace {

    // A keystream from the key: FNV-1a mixes the key into a seed for xorshift64*, and every
    // output byte depends on the key and its position only, never on the data.
    class KeyStream {
    public:
        explicit KeyStream(const QByteArray& key)
        {
            std::uint64_t h = 0xcbf29ce484222325ull;
            for (char c : key) {
                h ^= static_cast<unsigned char>(c);
                h *= 0x100000001b3ull;
            }
            m_state = h ? h : 0x9e3779b97f4a7c15ull;
        }
        unsigned char next()
        {
            m_state ^= m_state >> 12;
            m_state ^= m_state << 25;
            m_state ^= m_state >> 27;
            return static_cast<unsigned char>((m_state * 0x2545f4914f6cdd1dull) >> 56);
        }

    private:
        std::uint64_t m_state;
    };

} // namespace

void Encrypt2(char* data, std::size_t length, const QByteArray& key)
{
    KeyStream stream(key);
    for (std::size_t i = 0; i < length; ++i)
        data[i] = static_cast<char>(static_cast<unsigned char>(data[i]) ^ stream.next());
}

QByteArray Encrypt2(QByteArray data, const QByteArray& key)
{
    Encrypt2(data.data(), static_cast<std::size_t>(data.size()), key);
    return data;
}

} // namespace kestova
