#pragma once
// The texts the programme documents (Laudo, PPRA, PCMSO) and their covers and
// protocol compute for their report variables, by themselves, so that the
// printing and the tests share them.
#include <QDate>
#include <QString>
#include <functional>

namespace qv::risk::documentos {

enum class Documento { Laudo, PPRA, PCMSO };

// The analysis's address as each document writes it.
struct Endereco {
    QString tipo, logradouro, numero, complemento, bairro, cidade, estado, cep;
};

// A CEP text as 00000-000 (a text that is no number gives 00000-000).
QString FormataCep(const QString& cep);
// A phone number: 00000-0000 when the text has nine characters, else 0000-0000.
QString FormataTelefone(const QString& telefone);
// A number in words, lower case, without the currency words ("doze").
QString Extenso(int n);
// n + " (" + n in words + ")".
QString NumeroEExtenso(int n);
// The address line of the document (EnderecoCompleto).
QString EnderecoCompleto(Documento d, const Endereco& e);
// The delivery protocol's address line.
QString EnderecoProtocolo(const Endereco& e);
// "12 (doze) meses": whole months from the realisation to the validity.
QString ValidadeLaudo(const QDate& realizacao, const QDate& validade);
// The title part and the years: "Análise 2026 - PPRA 2026 / 2027".
QString NomeLaudo(Documento d, const QString& titulo, const QDate& realizacao, const QDate& validade);
// "São Paulo, 05 de março de 2026 ."
QString DataLaudo(const QString& cidade, const QDate& hoje);
// "Março/2026".
QString DataImpressao(const QDate& realizacao);
// The two-digit month of the date plus i months.
QString Mes(const QDate& emissao, int i);
// The year of today plus one month, and " / " with the year of today plus
// twelve months when it differs.
QString Ano(const QDate& hoje);
// The description the filed document gets.
QString DescricaoArquivo(Documento d, bool insalubridade, bool periculosidade, const QDate& realizacao,
    const QDate& validade, const QString& posto);
// DESCDOC and NRDOC of the Laudo by its flags (empty when neither is set).
void DescricaoLaudo(bool insalubridade, bool periculosidade, QString& descricao, QString& norma);

// Deletes a file of that name so that a new one can be written: while it is
// there and cannot be deleted, `pergunta` is asked whether to try again (the
// user has it open elsewhere); false when the user gave up.
bool LiberaArquivo(const QString& caminho, const std::function<bool()>& pergunta);

} // namespace qv::risk::documentos
