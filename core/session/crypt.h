#pragma once
// Password hashing: lower-case hexadecimal SHA-1 of the password followed by a
// salt. The texts are hashed as single ASCII bytes, anything outside ASCII as "?".
#include <QString>

class TCrypt {
public:
    // With bSalt the salt is eight numbers drawn from 0..255 (the system's
    // cryptographic generator), written in decimal and concatenated; otherwise
    // sSaltEntrada. pSalt receives the salt, pHashSenha the unsalted digest of
    // sEntrada; the result is the digest of sEntrada + salt.
    static QString EncryptString(
        const QString& sEntrada, const QString& sSaltEntrada, bool bSalt, QString& pSalt, QString& pHashSenha);
    static QString NovoSalt();
    static QString Sha1Hex(const QString& texto);
};

// True when the password has at least 8 characters, one ASCII letter and one
// digit; otherwise false with the rule's message in pMensagem.
bool ValidaRegraSenha(const QString& pSenha, QString& pMensagem);
