/*
 * Computes the password digests, draws the salts and tests a new password against the composition
 * rule. EncryptString settles the salt first, then hashes the text alone and the text followed by
 * the salt.
 */
#include "core/session/crypt.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

QString TCrypt::Sha1Hex(const QString& texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar c : texto)
        bytes.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString TCrypt::NovoSalt()
{
    QString salt;
    // The numbers are not padded, so the salt's length varies from 8 to 24 digits.
    for (int i = 0; i < 8; ++i)
        salt += QString::number(QRandomGenerator::system()->bounded(256));
    return salt;
}

QString TCrypt::EncryptString(
    const QString& sEntrada, const QString& sSaltEntrada, bool bSalt, QString& pSalt, QString& pHashSenha)
{
    pSalt = bSalt ? NovoSalt() : sSaltEntrada;
    pHashSenha = Sha1Hex(sEntrada);
    // Calling again with bSalt false and the salt returned earlier gives the same digest for the
    // same text.
    return Sha1Hex(sEntrada + pSalt);
}

bool ValidaRegraSenha(const QString& pSenha, QString& pMensagem)
{
    bool letra = false;
    bool digito = false;
    for (const QChar c : pSenha) {
        const char16_t u = c.unicode();
        // An accented letter counts towards the length but not as the letter: "ééééééé1" is
        // refused, "abcdefg1" accepted.
        letra = letra || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        digito = digito || (u >= '0' && u <= '9');
    }
    if (pSenha.size() >= 8 && letra && digito) {
        pMensagem.clear();
        return true;
    }
    pMensagem = QStringLiteral("Sua senha deve possuir no mínimo 8 caracteres, sendo ao menos 1(um) caractere "
                               "alfabético e 1(um) numérico!");
    return false;
}
