#pragma once
// The clinical data module: the employee in view with every per-employee health
// record (CAT, absences, sick notes, clinical, complementary, audiometric and
// visual-acuity exams, anamnesis) nested in his row, his job history, the day's
// schedulings with the exams each needs, the attendance queue with its order,
// triage and release steps, the exam records and evaluations, the links of an ASO
// to its complementary exams, the PPP records, the print copies and scratch
// tables of the clinical reports and the lookups of the referral guides. Its
// datasets come from the catalog (medicine/catalog/ArqClinico.json). One
// process-wide instance, dmArqClinico, created under "Criando Modulo de
// Cadastro" and re-created at logoff; the registry's screens find it by name.
#include "core/datamodules/modulodados.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

#include <functional>

namespace qv::catalog {
class Catalog;
}

class TdmArqClinico : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqClinico(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr);
    ~TdmArqClinico() override;

    // Employee and per-employee records.
    qv::data::TClientDataSet *cdsFuncionario, *cdsFunCat, *cdsFunAfastamento, *cdsExaComplementar, *cdsExaClinico,
        *cdsExaAudiometrico, *cdsExaAcuVisual, *cdsFunAtestado, *cdsFunAnamnese, *cdsFunProfissiografia,
        *cdsFunCatParteAtingida, *cdsFunCatAgenteCausador, *cdsFunAfastamentoAtestado, *cdsImpFuncionario,
        *cdsImpExaClinico;
    // Attendance, queue and release.
    qv::data::TClientDataSet *cdsAtendimento, *cdsExameNecessario, *cdsFilaExame, *cdsFilaAtendimento,
        *cdsAteFuncionario, *cdsOrdemFila, *cdsOrdemFilaInc, *cdsTriagem, *cdsLibValidacao, *cdsLiberacao,
        *cdsRevisaClinico;
    // Exam records, ASO links and evaluations.
    qv::data::TClientDataSet *cdsExaCompAso, *cdsRisAso, *cdsFunAso, *cdsExameASO, *cdsExamesDisponiveis,
        *cdsRecExameComplementar, *cdsAvaliacaoClinica, *cdsAvaliacaoPsicologica, *cdsFunDinamometrico, *cdsFunRiscos;
    // Guides and providers.
    qv::data::TClientDataSet *cdsExaEmpProfissional, *cdsExaEmpGuia, *cdsExaEmpFora, *cdsExameComplementarImp;
    // PPP.
    qv::data::TClientDataSet *cdsPPP, *cdsPPPLotacao, *cdsPPPRisco, *cdsPPPResponsavel, *cdsPPPListaLotacao, *cdsImpPPP,
        *cdsPPPRespAmb, *cdsPPPRespBio;
    // Print scratch and billing.
    qv::data::TClientDataSet *cdsTempASO, *cdsAudGrafico, *cdsFatFinanceiro, *cdsDetFatFinanceiro;

    // The data sources the screens bind (dsImpFuncionario has no dataset).
    qv::data::TDataSource *dsFuncionario, *dsFunCat, *dsFunAfastamento, *dsExaComplementar, *dsExaClinico,
        *dsExaAudiometrico, *dsExaAcuVisual, *dsFunAtestado, *dsFunAnamnese, *dsFunProfissiografia, *dsImpFuncionario;

    // Finding or creating the records of one attendance (ArqClinicoOperacoes.cpp).
    // The clinical exam (ASO) of the attendance: its FEACODIGO, -1 on failure.
    // While the referral guide or the professional's queue is open (as the
    // registry answers, qv::medicine::TelaAberta) it reopens their attendance's.
    int GerarExameClinico(int pProCodigo, int pTipoExame, bool bGravar, int pAteCodigo, int pReferencia);
    void GerarExameAcuidade(bool bGravar, int pProCodigo, int pExaCodigo, int pCodigoClinico, int pTipoExame);
    void GerarExameAudiometrico(bool bGravar, int pProCodigo, int pExaCodigo, int pCodigoClinico, int pTipoExame);
    // The complementary exam's FEACODIGO, 0 when it is not found.
    int GerarAvaliacaoClinica(int pProCodigo, int pExaCodigo, int pAteCodigo, int pFeaCodigo, const QDateTime& pData);
    int GerarAvaliacaoPsicologica(
        int pProCodigo, int pExaCodigo, int pAteCodigo, int pFeaCodigo, const QDateTime& pData);
    void GerarFunAso(int pCodigoClinico, int pCodigoCompl, int pFunCodigo);
    void GerarTriagem();
    // True once the employee's release-queue row is on the server; false with
    // the reason in pRetorno.
    bool GerarFilaLiberacao(int pAtendimento, int pFunCodigo, const QString& pFunNome, QString& pRetorno);
    // The earlier exams still valid at the date (tpBusca 1 complementary exams
    // for an ASO, 2 clinical exams for new complementary exams); true when any.
    bool ExamesDisponiveis(int tpBusca, int pChave, const QDateTime& pDataBase);
    // The earlier exams ticked in cdsExamesDisponiveis copied into `destino`
    // (the referral guide's own list) or, without one, into
    // cdsRecExameComplementar (emptied first either way): found by exam and
    // marked recovered, the list's filter dropped after. How many were copied.
    int CopiaExamesRecuperados(qv::data::TClientDataSet* destino = nullptr);

private:
    void coordenadorClinico();
    bool complementarDaAvaliacao(int pProCodigo, int pExaCodigo, int pFeaCodigo, const QDateTime& pData);
    void cdsAtendimentoAfterInsert(qv::data::TClientDataSet* DataSet);
    void cdsExaClinicoAfterInsert(qv::data::TClientDataSet* DataSet);
    void cdsExaClinicoBeforePost(qv::data::TClientDataSet* DataSet);
    void cdsExaEmpForaAfterScroll(qv::data::TClientDataSet* DataSet);
    void cdsExameNecessarioAfterScroll(qv::data::TClientDataSet* DataSet);
    void cdsFunAfastamentoAfterScroll(qv::data::TClientDataSet* DataSet);
    void cdsFunAnamneseAfterInsert(qv::data::TClientDataSet* DataSet);
    void cdsFunCatAfterInsert(qv::data::TClientDataSet* DataSet);
    void cdsPPPAfterScroll(qv::data::TClientDataSet* DataSet);
    // The providers that perform the exam for the current scheduling's company.
    void reabreProfissionaisExame(const QVariant& exame);
};

extern TdmArqClinico* dmArqClinico;

// The access code of a new exam record, for its ATESENHACODIGO: the session's
// núcleo, "-", the kind of the table ("ADMFUNEXAMECLINICO" 1,
// "ADMFUNEXAMECOMPLEMENTAR" 2, any other 0), "-" and six characters the server
// accepts (TsmClinico.SenhaExiste). Raises when the server refuses every one of
// a bounded number of draws, or when it fails.
QString GerarSenhaCodigo(const QString& tabela);

// The initial ASO recommendation of a new clinical exam from the ASO phrases
// of the employee: their line, ended by a line break, so that what is typed
// goes on the next line; nothing when there are none (an empty first line
// would be stored ahead of what the physician types).
QString LinhaFrasesASO(const QString& frases);

namespace qv::medicine {

// Whether the screen of that class is open now, as the registry answers
// (TdmArqConsulta::TelaExiste: "TfrmDlgRelGuia", "TfrmAtendimentoFuncionario").
bool TelaAberta(const QString& classe);

// The draws GerarSenhaCodigo makes before it gives up.
constexpr int kTentativasSenhaCodigo = 50;
// The six characters of one draw (GeraCodigoAleatorio; tests replace it).
std::function<QString()>& SorteioSenhaCodigo();

// The texts of the calculated fields, by themselves (the module's handlers and
// the tests use them); `hoje` is the program clock's date.
// The time in the company: "Início" from 30 days before to 10 days after the
// admission, otherwise the elapsed time to today; empty without an admission.
QString TempoEmpresa(const QDate& admissao, const QDate& hoje);
// The time in the function: from the first day of month/year when both are set
// (and make a date), otherwise from the admission; "Inicio" without either.
QString TempoFuncao(const QVariant& mes, const QVariant& ano, const QDate& admissao, const QDate& hoje);
// The group of a PPP risk type ("F" "Físico", ...; other codes empty) and the
// text of its evaluation type ("L" "Qualitativa", "T" "Quantitativa",
// "N" "Não Quantificado", anything else "NA").
QString GrupoRiscoPPP(const QString& tipo);
QString TipoAvaliacaoPPP(const QString& tipo);

} // namespace qv::medicine
