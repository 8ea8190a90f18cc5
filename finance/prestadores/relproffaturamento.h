#pragma once
// "Relatório de Faturamento de Prestadores": for one outside service provider
// (a professional or clinic that attends the client companies' employees on
// the provider's behalf) and a period, the attendances and exams to be paid,
// grouped by date, exam or employee, with the grand total of the exams and the
// provider's additionals ("ProfFaturamento.fr3"). A screen of the main window
// (the clinical menu's "Exames Realizados", without the detailed page), the
// provider billing preview's row report (detailed), and GerarRelatorio, which
// writes it as a PDF into a stream for the attachments of a payable.
#include "documents/relatorios/dlgrelatorio.h"

#include <QDate>

class QIODevice;

namespace qv::ui {
class TCheckBox;
class TRadioGroup;
} // namespace qv::ui

class TfrmProfFaturamento : public TfrmDlgRelatorio {
    Q_OBJECT
    Q_PROPERTY(bool bRelDetalhado MEMBER bRelDetalhado)
public:
    explicit TfrmProfFaturamento(QWidget* parent = nullptr);

    bool bRelDetalhado = false; // keep the detailed page "pgFatProfDetalhado"
    int pNucCodigo = 0; // the session's, at creation
    int pCliCodigo = 0;
    QString sFantasia; // the provider's trade name
    double rTotalGeral = 0; // the grand total of the last preparation

    TEscolhaPrestador* prestador = nullptr; // edtProCodigo, btnPesqPrestador, edtPrestador
    TEscolhaEmpresa* empresa = nullptr; // edtEmpCodigo, btnPesqEmpresa, edtEmpRazaoSocial
    qv::ui::TCheckBox* chkAudiometria = nullptr;
    qv::ui::TCheckBox* chkExameAprovado = nullptr;
    qv::ui::TRadioGroup* rgTipoData = nullptr; // 0 "Cadastro", 1 "Realização"
    qv::ui::TRadioGroup* rgAgrupa = nullptr; // 0 "Data/Funcionário", 1 "Exame", 2 "Funcionário"
    qv::ui::TRadioGroup* rgTipoFiltro = nullptr; // 0 "Todos", 1 "Interno", 2 "Externo"

    // "Imprimir": the preview.
    void Imprimir() override;

    // Opens the report's datasets for the choices and gives the template with
    // its variables and hidden pages.
    Modelo PrepararRelatorio();
    // The prepared report written as PDF into pStream (Visualiza's steps, in
    // stream mode); false when the template is missing (the user told).
    static bool EmiteEmStream(const Modelo& modelo, QIODevice* pStream);

    // The detailed report of a provider and period written as PDF into pStream
    // (the caller's), the form never shown. pTipoData: 0 registration, 1
    // performance. A failure raises; pRetorno is left as it is.
    static bool GerarRelatorio(int pProCodigo, const QString& pProNome, const QString& pProFantasia,
        const QDate& pDataIni, const QDate& pDataFinal, bool pAudiometria, bool pExameAprovado, int pTipoData,
        QIODevice* pStream, QString& pRetorno);

    // Prefills the choices with a provider and period (the preview's row report
    // and GerarRelatorio).
    void Prepara(int proCodigo, const QString& proNome, const QString& proFantasia, const QDate& inicio,
        const QDate& fim, bool audiometria, bool aprovado, int tipoData);

protected:
    // The period shown: today's, or the prefilled one.
    void FormShow(QObject* sender) override;

private:
    void fantasiaDaPesquisa();
    QDate inicioPreparado_, fimPreparado_;
};
