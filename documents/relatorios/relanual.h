#pragma once
// "Relatório Anual de Exames": the yearly report of the medical control
// programme of one company (optionally one work post): per post, sector and
// planned exam, the exams performed in the period, how many were altered and
// how many employees will need the exam in the following year. Previewed, then
// written as a PDF and filed in the company's documents for the coordinating
// physician to sign.
#include "documents/relatorios/dlgrelatorio.h"

class TfrmRelAnual : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelAnual(QWidget* parent = nullptr);

    TEscolhaEmpresa* empresa = nullptr; // edtEmpresa: the razão social
    TEscolhaPosto* posto = nullptr; // edtPosto

    void Imprimir() override;

    // The filed document's description: "Relatório Anual - 2020", or
    // "Relatório Anual - 2020 á 2021" when the years differ.
    static QString Descricao(const QDate& inicio, const QDate& fim);
    // The working folder of a print: TEMP, a separator and a new braced GUID.
    static QString PastaTrabalho();
};
