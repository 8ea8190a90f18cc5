#pragma once
// The single holder of the base address of the REST API that serves the token
// login (CONFIG.INI URLAPI) and of the token that this login returned.
#include <QString>

class TQVConnectionConfig {
public:
    static TQVConnectionConfig& GetInstance();

    const QString& URL() const { return FURL; }
    void SetURL(const QString& v) { FURL = v; }
    const QString& Token() const { return FToken; }
    void SetToken(const QString& v) { FToken = v; }

private:
    TQVConnectionConfig() = default;
    QString FURL; // empty until CONFIG.INI was read
    QString FToken; // empty until a token login answered
};
