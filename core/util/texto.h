#pragma once
// Text routines of the Util unit. None changes its argument.
#include <QDate>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

// The 27 units of the federation, "AC" to "TO".
QStringList UnidadesFederacao();
// A search text as an integer code; 0 when it is not one.
int TextoComoCodigo(const QString& texto);
// The characters "0" to "9" of the text, in order.
QString SomenteNumeros(const QString& texto);
// The text without blank, "(", ")", ",", "-", "." and "/".
QString RemoveMascara(const QString& texto);
// The text without "*", ",", "/", ":", "<", ">", "?", "\" and "|".
QString LimpaNomeArquivo(const QString& texto);
// Each word capitalised; particles (da, de, do, e, ...) in lower case; words
// typed all in capitals kept.
QString NomeProprio(const QString& texto);
// Accented letters and some signs replaced by plain characters.
QString RemoveAcentos(const QString& texto);
// Plausibility of an e-mail address.
bool ValidaEmail(const QString& texto);
// A code of `tamanho` characters drawn from "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ".
QString GeraCodigoAleatorio(int tamanho);
// subject + ", " + issuer + " - " + serial.
QString DescricaoCertificado(const QString& sujeito, const QString& emissor, const QString& serie);
// "Liquidado", "Atrasado" (due today or earlier, by the program's clock) or "Aberto".
QString StatusTitulo(double valorAberto, const QDate& vencimento);
// The same against a day read once (a list of many titles reads the clock once).
QString StatusTitulo(double valorAberto, const QDate& vencimento, const QDate& hoje);
// 1 "Liberado para Atendimento", 2 "Aguardando Pagamento", 4 "Atendido",
// 8 "Atendido parcialmente", 9 "Cancelado", anything else "".
QString StatusAtendimento(int codigo);
// The model's titles (from `primeiraColuna` on) and rows as tab-separated lines
// on the clipboard, then the information box that says so.
void CopiaGridAreaTransferencia(const QAbstractItemModel& grade, int primeiraColuna);
// The tab-separated text that CopiaGridAreaTransferencia puts on the clipboard.
QString TextoGrade(const QAbstractItemModel& grade, int primeiraColuna);
// The salted hash of a password (TCrypt::EncryptString with the same arguments):
// bSalt draws a fresh salt, otherwise sSaltEntrada is used. pHash receives the
// salted hash (also the result), pHashSenha the hash of the bare password and
// pSalt the salt used.
QString CriptografaSenha(const QString& sSenha, const QString& sSaltEntrada, bool bSalt, QString& pHash,
    QString& pHashSenha, QString& pSalt);
