#pragma once
// Date arithmetic, the program clock and the exam-price formulas.
#include <QDate>
#include <QString>
#include <QTime>

// Whole years, months and days from `inicio` to `fim`; all 0 unless fim > inicio.
void DiferencaDatas(const QDate& inicio, const QDate& fim, int& anos, int& meses, int& dias);
// "3 anos e 2 meses", "5 meses", "" (counted from the first day of the start month).
QString TempoDecorrido(const QDate& inicio, const QDate& fim);
// The age in whole years at `referencia`, as text.
QString CalculaIdade(const QDate& nascimento, const QDate& referencia);
// True for an empty date text or the "/  /" of an empty masked date edit.
bool DataVazia(const QString& texto);
// Sets the program's local time to `data` + `hora` (the server's clock at login).
// The machine clock is not changed: the program's own clock keeps the offset.
void AcertaRelogio(const QDate& data, const QTime& hora);
// porte value × porte quantity + operating-cost quantity × 15.15.
double CalculaValorExame(double qtdCustoOperacional, double qtdPorte, double valorPorte);
// As CalculaValorExame, plus film quantity × 21.7 when `filme` is set.
double CalculaValorExameFilme(
    bool filme, double qtdFilme, double qtdCustoOperacional, double qtdPorte, double valorPorte);
