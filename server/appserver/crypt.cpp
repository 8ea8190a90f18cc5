/*
 * Hashes a password joined with its salt and draws new salts; the salt must be stored beside the
 * digest, which cannot be recomputed without it.
 */
#include "server/appserver/appserver.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace qv::appserver {

namespace {

// Characters as single ASCII bytes; anything outside ASCII counts as "?".
QByteArray asciiBytes(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (const QChar c : s)
        out.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    return out;
}

} // namespace

QString hashPassword(const QString& password, const QString& salt)
{
    // Password first, then salt: another order or encoding would no longer match digests already
    // stored.
    return QString::fromLatin1(QCryptographicHash::hash(asciiBytes(password + salt), QCryptographicHash::Sha1).toHex());
}

QString newSalt()
{
    QString s;
    // Each number is 0 to 255, joined unpadded (7, 255, 0 give "72550"), so a salt has 8 to 24
    // digits.
    for (int i = 0; i < 8; ++i)
        s += QString::number(QRandomGenerator::system()->bounded(256));
    return s;
}

} // namespace qv::appserver
