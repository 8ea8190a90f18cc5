/*
 * Shows the visual acuity and dynamometry exams for editing and printing, plus a display-only
 * window of employee data for the ECG and EEG. The clinical datasets behind dmArqClinico are the
 * shared state: the two exam windows edit the current record there, and their print steps read it
 * back from there, not from the controls. Field codes become "X" or blank marks, which are handed
 * to a report job after its layout is loaded. The dynamometry window is entered through Executa,
 * which must position its dataset before the form is built; RegistraOutrosExames makes that entry
 * reachable as a contract.
 */
#include "medicine/outrosexames/outrosexames.h"

#include "core/contratos/medicina.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/datas.h"
#include "core/util/mensagens.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/exameclinico/controles.h"
#include "medicine/impressao/ImpressaoASO.h"
#include "medicine/impressao/trabalho.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using namespace qv::ui;

namespace ncl = catalogo::ArqClinico;
using CExaAcuVisual = ncl::cdsExaAcuVisual::Campo;
using CFunDinamometrico = ncl::cdsFunDinamometrico::Campo;
using CFuncionario = ncl::cdsFuncionario::Campo;

namespace outrosexames {
namespace {

// A box on a printed form takes one of these two; the unticked mark is a single space, not an
// empty text.
const QString kMarcaX = QStringLiteral("X");
const QString kMarcaBranco = QStringLiteral(" ");

// Gives an invalid QVariant when the dataset has no row and none is being edited. Callers can
// therefore use isNull() for both "no record" and "empty field", and toString() then yields an
// empty text.
QVariant valorOutro(TClientDataSet* ds, QLatin1String campo)
{
    // The editing test lets a record that is still being entered count as present. The condition
    // is the whole "or" expression, so the field is read when either half holds.
    return qv::data::TemLinhas(ds) || qv::data::Editando(ds) ? ds->FieldByName(campo)->Value() : QVariant();
}
// Builds a radio group bound to one field. `itens` and `valores` pair up by position: the caption
// at index i stores the value at index i, so both lists must keep the same length and order.
TDBRadioGroup* radiosOutro(QWidget* pai, TDataSource* fonte, const char* nome, const QString& caption,
    QLatin1String campo, const QStringList& itens, const QStringList& valores, int colunas)
{
    auto* r = new TDBRadioGroup(caption, pai);
    r->setObjectName(QLatin1String(nome));
    r->SetItems(itens);
    r->SetValues(valores);
    r->SetColumns(colunas);
    r->SetDataSource(fonte);
    r->SetDataField(campo);
    return r;
}
// "X" on the first mark and " " on the second for value `primeiro`, the other
// way round for `segundo`; both blank for anything else (an empty field too).
void par(QVariantMap& v, const char* a, const char* b, const QVariant& valor, int primeiro, int segundo)
{
    // toInt() gives 0 for a null value, and 0 is a real code for some fields. Without this test an
    // unfilled FEACORES, called with 1 and 0, would put an "X" on "CoresAlterado".
    const bool tem = valor.isValid() && !valor.isNull();
    const int n = valor.toInt();
    // Both keys are written on each call, so a mark left in the map by an earlier call cannot
    // survive beside the new one.
    v.insert(QLatin1String(a), tem && n == primeiro ? kMarcaX : kMarcaBranco);
    v.insert(QLatin1String(b), tem && n == segundo ? kMarcaX : kMarcaBranco);
}
// Follows the global dmArqClinico at each call, so the module must exist first; Executa tests that
// before it gets here.
TClientDataSet* acuidade()
{
    return dmArqClinico->cdsExaAcuVisual;
}
TClientDataSet* dinamometro()
{
    return dmArqClinico->cdsFunDinamometrico;
}
// The employee's header lines of a form.
void cabecalhoOutro(QLabel* nome, QLabel* empresa, QLabel* funcao)
{
    // The labels are copies, not bound controls: they show the employee record as it stood at the
    // call, and turn blank when there is no such record.
    TClientDataSet* f = dmArqClinico->cdsFuncionario;
    nome->setText(valorOutro(f, CFuncionario::FUNNOME).toString());
    empresa->setText(valorOutro(f, CFuncionario::EMPRAZAOSOCIAL).toString());
    funcao->setText(valorOutro(f, CFuncionario::FCONOME).toString());
}

// The position decides the stored code: rgTipoExame pairs these with "1" to "5", so "Admissional"
// is 1 and "Retorno ao Trabalho" is 5. Reordering them would change the meaning of saved exams.
const QStringList kTiposExame = {QStringLiteral("Admissional"), QStringLiteral("Periódico"),
    QStringLiteral("Demissional"), QStringLiteral("Mudança de Função"), QStringLiteral("Retorno ao Trabalho")};

} // namespace
} // namespace outrosexames

using namespace outrosexames;

namespace qv::medicine {

// Collects the values for the acuity form from the current acuity record. `tipoExame` is the
// caption to print, not its code. Some keys are left out when their field is empty or holds an
// unexpected code, so a reader of the map must not count on finding each one.
QVariantMap VariaveisAcuidade(const QString& tipoExame)
{
    TClientDataSet* a = acuidade();
    using C = ncl::cdsExaAcuVisual::Campo;
    auto v = [a](QLatin1String c) { return valorOutro(a, c); };
    QVariantMap r;
    r.insert(QStringLiteral("Usuario"), Sessao.UsuNome);
    r.insert(QStringLiteral("TipoExame"), tipoExame);
    r.insert(QStringLiteral("PosOptoEsquerdo"), v(C::FEAPOSOPTOOE).toString());
    r.insert(QStringLiteral("PosOptoDireito"), v(C::FEAPOSOPTOOD).toString());
    // Here 1 is the normal outcome and 0 the altered one, the reverse of FEARESULTADO further
    // down.
    par(r, "CoresNormal", "CoresAlterado", v(C::FEACORES), 1, 0);
    // Near vision and distance: set only for the values the boxes know.
    const auto marcaSe = [&r](const char* a1, const char* b1, const QVariant& valor, int p, int s) {
        // Differs from a bare par() call: an empty field or a code such as 3 adds neither key,
        // where par() would add two blanks.
        if (!valor.isNull() && (valor.toInt() == p || valor.toInt() == s))
            par(r, a1, b1, valor, p, s);
    };
    // DF is code 1 and NL code 2, as in the radio groups: FEAPROXIMOOE = 2 gives "ProxOEDF" a
    // blank and "ProxOENL" an "X".
    marcaSe("ProxOEDF", "ProxOENL", v(C::FEAPROXIMOOE), 1, 2);
    marcaSe("ProxODDF", "ProxODNL", v(C::FEAPROXIMOOD), 1, 2);
    // The stored code is the distance in metres itself, 4 or 6.
    marcaSe("Distancia4m", "Distancia6m", v(C::FEADISTANCIA), 4, 6);
    par(r, "LenteCorSim", "LenteCorNao", v(C::FEALENTE), 1, 0);
    // FEARESULTADO 0 is "Normal", 1 "Alterado".
    par(r, "ResultadoAlterado", "ResultadoNormal", v(C::FEARESULTADO), 1, 0);
    const QVariant conduta = v(C::FEACONDUTA);
    const char* condutas[] = {"CondutaEncaminhamento", "CondutaRefazer", "CondutaOutro"};
    // An empty field becomes -1 to keep it apart from 0, which is the stored code of "Sem
    // conduta". With -1, or a code above 3, neither branch runs and no conduct key is added.
    const int c = conduta.isNull() ? -1 : conduta.toInt();
    if (c >= 1 && c <= 3) {
        // The codes start at 1 and the array at 0. For c = 2 the three marks come out as blank,
        // "X", blank.
        for (int i = 0; i < 3; ++i)
            r.insert(QLatin1String(condutas[i]), i + 1 == c ? kMarcaX : kMarcaBranco);
        // The observation goes to print only with "Outros" (3); text typed beside another conduct
        // stays in the record but is not passed on.
        r.insert(QStringLiteral("OutrosConduta"), c == 3 ? v(C::FEACONDOBS).toString() : QString());
    } else if (c == 0) {
        // "Sem conduta" clears the three boxes and the observation with empty texts, not with the
        // one-space mark.
        for (const char* n : condutas)
            r.insert(QLatin1String(n), QString());
        r.insert(QStringLiteral("OutrosConduta"), QString());
    }
    const QVariant data = v(C::FEADATA);
    r.insert(QStringLiteral("Data"), data.isNull() ? QString() : data.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    return r;
}

// Works on plain values, so it needs no open dataset. Its codes are 1 for normal and 2 for
// altered, unlike the 0 and 1 of the acuity result; the conduct is 1 for referral and 2 for
// repeating. A null value leaves both marks of its pair blank.
QVariantMap MarcasDinamometro(const QVariant& resultado, const QVariant& conduta)
{
    QVariantMap r;
    par(r, "ResNormal", "ResAlterado", resultado, 1, 2);
    par(r, "ResEnc", "ResRepetir", conduta, 1, 2);
    return r;
}

// Has to run before the contract is used. The request carries the employee, exam, procedure and
// date codes, and the answer is whatever Executa returns.
void RegistraOutrosExames()
{
    namespace medicina = qv::contratos::medicina;
    qv::contratos::Registra<medicina::ExameDinamometrico>([](medicina::ExameDinamometrico& d) {
        return TfrmFunExaDinamometrico::Executa(d.FUNCODIGO, d.FEACODIGO, d.PROCODIGO, d.FEADATA);
    });
}

} // namespace qv::medicine

// ============================================================ visual acuity

TfrmFunExaAcuidade::TfrmFunExaAcuidade(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqClinico->dsExaAcuVisual, dmArqClinico->cdsFuncionario)
{
    setObjectName(QStringLiteral("frmFunExaAcuidade"));
    SetCaption(QStringLiteral("Acuidade Visual"));
    resize(640, 560);
    SemNormalizar();
    // The data-bound controls below share this one source, so they move together with the acuity
    // record.
    TDataSource* fonte = dsLinha;
    auto* l = new QVBoxLayout(Panel2);
    l->setContentsMargins(10, 8, 10, 0);
    auto* cab = new QGridLayout;
    // The three header labels start empty; FormShow fills them, because the employee's data is
    // read when the window is shown.
    lblNome = qv::medicine::ficha::Rotulo(this, QString(), "lblNome", true);
    lblEmpresa = qv::medicine::ficha::Rotulo(this, QString(), "lblEmpresa", true);
    lblFuncao = qv::medicine::ficha::Rotulo(this, QString(), "lblFuncao", true);
    cab->addWidget(qv::medicine::ficha::Rotulo(this, QStringLiteral("Nome:")), 0, 0);
    cab->addWidget(lblNome, 0, 1);
    cab->addWidget(qv::medicine::ficha::Rotulo(this, QStringLiteral("Empresa:")), 1, 0);
    cab->addWidget(lblEmpresa, 1, 1);
    cab->addWidget(qv::medicine::ficha::Rotulo(this, QStringLiteral("Função:")), 2, 0);
    cab->addWidget(lblFuncao, 2, 1);
    cab->setColumnStretch(1, 1);
    l->addLayout(cab);

    pcAcuidade = new TPageControl(this);
    pcAcuidade->setObjectName(QStringLiteral("pcAcuidade"));
    auto* pagina = new TTabSheet(pcAcuidade, QStringLiteral("Acuidade Visual"));
    pagina->setObjectName(QStringLiteral("tsAcuidade"));
    auto* g = new QGridLayout(pagina);
    rgTipoExame = radiosOutro(pagina, fonte, "rgTipoExame", QStringLiteral(" Tipo de Exame "),
        CExaAcuVisual::FEATIPOEXAME, kTiposExame, {"1", "2", "3", "4", "5"}, 3);
    g->addWidget(rgTipoExame, 0, 0, 1, 2);
    // Builds the box of one eye and hands its three controls back through the reference
    // parameters, so that the form's members point to them. `nomes` must be in the order position,
    // limit, near vision.
    auto olho = [&](const QString& caption, const char* nome, TDBEdit*& pos, TDBEdit*& lim, TDBRadioGroup*& prox,
                    QLatin1String campoPos, QLatin1String campoLim, QLatin1String campoProx, const char* nomes[3]) {
        auto* box = new QGroupBox(caption, pagina);
        box->setObjectName(QLatin1String(nome));
        auto* bg = new QGridLayout(box);
        bg->addWidget(qv::medicine::ficha::Rotulo(box, QStringLiteral("Posição no Optotipo")), 0, 0);
        // Position and limit are shown as "position / limit", but each has its own field;
        // VariaveisAcuidade passes only the position to print.
        pos = qv::medicine::ficha::Edit(box, fonte, nomes[0], campoPos, 60);
        lim = qv::medicine::ficha::Edit(box, fonte, nomes[1], campoLim, 60);
        auto* linha = new QHBoxLayout;
        linha->addWidget(pos);
        linha->addWidget(qv::medicine::ficha::Rotulo(box, QStringLiteral("/")));
        linha->addWidget(lim);
        linha->addStretch(1);
        bg->addLayout(linha, 0, 1);
        // These values must agree with the codes 1 and 2 that VariaveisAcuidade tests for near
        // vision.
        prox = radiosOutro(box, fonte, nomes[2], QStringLiteral("Próximo"), campoProx,
            {QStringLiteral("DF"), QStringLiteral("NL")}, {"1", "2"}, 2);
        bg->addWidget(prox, 1, 0, 1, 2);
        return box;
    };
    const char* nomesOE[3] = {"edtPosOptoOE", "edtPosOptoOELim", "rgProximoOE"};
    const char* nomesOD[3] = {"edtPosOptoOD", "edtPosOptoODLim", "rgProximoOD"};
    g->addWidget(olho(QStringLiteral(" Olho Esquerdo "), "gbOlhoEsquerdo", edtPosOptoOE, edtPosOptoOELim, rgProximoOE,
                     CExaAcuVisual::FEAPOSOPTOOE, CExaAcuVisual::FEAPOSOPTOOELIM, CExaAcuVisual::FEAPROXIMOOE, nomesOE),
        1, 0);
    g->addWidget(olho(QStringLiteral(" Olho Direito "), "gbOlhoDireito", edtPosOptoOD, edtPosOptoODLim, rgProximoOD,
                     CExaAcuVisual::FEAPOSOPTOOD, CExaAcuVisual::FEAPOSOPTOODLIM, CExaAcuVisual::FEAPROXIMOOD, nomesOD),
        1, 1);
    rgDistancia = radiosOutro(pagina, fonte, "rgDistancia", QStringLiteral(" Distância "), CExaAcuVisual::FEADISTANCIA,
        {QStringLiteral("4 mts."), QStringLiteral("6 mts.")}, {"4", "6"}, 2);
    rgLente = radiosOutro(pagina, fonte, "rgLente", QStringLiteral(" Usa Lentes Corretivas "), CExaAcuVisual::FEALENTE,
        {QStringLiteral("Sim"), QStringLiteral("Não")}, {"1", "0"}, 2);
    g->addWidget(rgDistancia, 2, 0);
    g->addWidget(rgLente, 2, 1);
    // Mind the opposite codes of this group and the next: "Normal" is stored as 0 for the result
    // but as 1 for the colour test. The print marks depend on both.
    rgResultado = radiosOutro(pagina, fonte, "rgResultado", QStringLiteral(" Resultado "), CExaAcuVisual::FEARESULTADO,
        {QStringLiteral("Normal"), QStringLiteral("Alterado")}, {"0", "1"}, 2);
    rgCores = radiosOutro(pagina, fonte, "rgCores", QStringLiteral("Teste de Cores"), CExaAcuVisual::FEACORES,
        {QStringLiteral("Normal"), QStringLiteral("Alterado")}, {"1", "0"}, 2);
    g->addWidget(rgResultado, 3, 0);
    g->addWidget(rgCores, 3, 1);
    auto* conduta = new QGroupBox(QStringLiteral(" Conduta "), pagina);
    conduta->setObjectName(QStringLiteral("gbConduta"));
    auto* cg = new QVBoxLayout(conduta);
    // "Sem conduta" is listed last yet stored as 0, so the item index is not the code. Choosing it
    // differs from choosing nothing, which leaves the field empty.
    rgConduta = radiosOutro(conduta, fonte, "rgConduta", QString(), CExaAcuVisual::FEACONDUTA,
        {QStringLiteral("Encaminhamento ao Oftalmologista"),
            QStringLiteral("Refazer Exame utilizando lente já existente"), QStringLiteral("Outros"),
            QStringLiteral("Sem conduta")},
        {"1", "2", "3", "0"}, 2);
    // The surrounding gbConduta already draws the frame and the title.
    rgConduta->setFlat(true);
    cg->addWidget(rgConduta);
    auto* obs = new QHBoxLayout;
    obs->addWidget(qv::medicine::ficha::Rotulo(conduta, QStringLiteral("Observação")));
    edtCondObs = qv::medicine::ficha::Edit(conduta, fonte, "edtCondObs", CExaAcuVisual::FEACONDOBS);
    obs->addWidget(edtCondObs, 1);
    cg->addLayout(obs);
    g->addWidget(conduta, 4, 0, 1, 2);
    l->addWidget(pcAcuidade, 1);

    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir"), 1, &TfrmFunExaAcuidade::btnImprimirClick);
    BotaoRodape(btnImprimir);
}

void TfrmFunExaAcuidade::FormShow(QObject* sender)
{
    // The register disables "Gravar" for read-only viewing before the form
    // shows; the access rule of the show step must not enable it again.
    const bool gravar = btnGravar->isEnabled();
    TfrmPadraoFilho::FormShow(sender);
    if (!gravar)
        btnGravar->setEnabled(false);
    cabecalhoOutro(lblNome, lblEmpresa, lblFuncao);
}

// Brings the complementary-exam row into line before the save. It returns true in each case, so it
// does not hold the save back, and a missing complementary row is simply passed over.
bool TfrmFunExaAcuidade::AntesDeAplicar()
{
    TClientDataSet* a = acuidade();
    const ncl::cdsExaComplementar comp(dmArqClinico->cdsExaComplementar);
    // Ends the open edit of the acuity record first, so the result copied below is the settled
    // one.
    a->CheckBrowseMode();
    // The acuity exam's complementary-exam row carries the same result.
    if (qv::data::TemLinhas(comp)) {
        // A row already in edit is used as it is, and the Post below then also stores whatever
        // else was changed in it.
        if (!qv::data::Editando(comp))
            comp->Edit();
        // An unchosen result is copied too, as a null, so an old result does not linger in the
        // complementary row.
        comp.FEARESULTADO()->SetValue(valorOutro(a, CExaAcuVisual::FEARESULTADO));
        comp->Post();
    }
    return true;
}

// The question is asked only while the attendance window is open, since the "and" stops at the
// first false test. A yes goes through the button's own handler, so its check on the exam type
// applies here as well.
void TfrmFunExaAcuidade::DepoisDeAplicar(bool novo)
{
    TfrmPadraoFilho::DepoisDeAplicar(novo);
    if (qv::medicine::TelaAberta(QStringLiteral("TfrmAtendimentoFuncionario"))
        && MsgConfirma(QStringLiteral("Imprimir a Acuidade Visual?"), QStringLiteral("Confirmação")))
        btnImprimirClick();
}

void TfrmFunExaAcuidade::btnImprimirClick()
{
    // An index below 0 means nothing is selected. The caption is needed for the "TipoExame"
    // variable, so this comes before any record is touched.
    if (rgTipoExame->ItemIndex() < 0) {
        MensagemErro(QStringLiteral("Selecione o Tipo de Exame!"), QStringLiteral("Atenção"));
        return;
    }
    TClientDataSet* f = dmArqClinico->cdsFuncionario;
    // An open edit in either dataset settles both. Only the employee's changes are then applied
    // from here; the acuity record leaves edit mode but is not applied by this method.
    if (qv::data::Editando(acuidade()) || qv::data::Editando(f)) {
        acuidade()->CheckBrowseMode();
        f->CheckBrowseMode();
        // Zero errors are tolerated; a nonzero answer means some change was refused, and the print
        // is given up.
        if (f->ApplyUpdates(0) != 0)
            return;
    }
    qv::medicine::TrabalhoRelatorio job;
    // The layout has to be loaded before the variables are set and the report is run; when loading
    // fails the method ends there.
    if (!job.Carrega(QStringLiteral("Acuidade.fr3")))
        return;
    job.Variaveis(qv::medicine::VariaveisAcuidade(rgTipoExame->SelectedCaption()));
    job->ExecutaRelatorio(QStringLiteral("V"));
}

// ============================================================ dynamometry

TfrmFunExaDinamometrico::TfrmFunExaDinamometrico(QWidget* parent) : TfrmPadraoFilho(parent, dinamometro())
{
    setObjectName(QStringLiteral("frmFunExaDinamometrico"));
    SetCaption(QStringLiteral("Exame - Dinamômetro"));
    resize(560, 420);
    SemNormalizar();
    // A second name for the base form's source, not a new one: the object name set next therefore
    // lands on dsLinha itself.
    dsFunDinamometrico = dsLinha;
    dsFunDinamometrico->setObjectName(QStringLiteral("dsFunDinamometrico"));
    auto* l = new QVBoxLayout(Panel2);
    l->setContentsMargins(10, 8, 10, 0);
    auto* cab = new QGridLayout;
    lblNome = qv::medicine::ficha::Rotulo(this, QString(), "lblNome", true);
    lblEmpresa = qv::medicine::ficha::Rotulo(this, QString(), "lblEmpresa", true);
    lblFuncao = qv::medicine::ficha::Rotulo(this, QString(), "lblFuncao", true);
    lblTempoEmpresa = qv::medicine::ficha::Rotulo(this, QString(), "lblTempoEmpresa", true);
    lblIdade = qv::medicine::ficha::Rotulo(this, QString(), "lblIdade", true);
    cab->addWidget(qv::medicine::ficha::Rotulo(this, QStringLiteral("Nome:")), 0, 0);
    cab->addWidget(lblNome, 0, 1, 1, 3);
    cab->addWidget(qv::medicine::ficha::Rotulo(this, QStringLiteral("Empresa:")), 1, 0);
    cab->addWidget(lblEmpresa, 1, 1, 1, 3);
    cab->addWidget(qv::medicine::ficha::Rotulo(this, QStringLiteral("Função:")), 2, 0);
    cab->addWidget(lblFuncao, 2, 1, 1, 3);
    cab->addWidget(qv::medicine::ficha::Rotulo(this, QStringLiteral("Tempo de Empresa:")), 3, 0);
    cab->addWidget(lblTempoEmpresa, 3, 1);
    cab->addWidget(qv::medicine::ficha::Rotulo(this, QStringLiteral("Idade:")), 3, 2);
    cab->addWidget(lblIdade, 3, 3);
    cab->setColumnStretch(1, 1);
    l->addLayout(cab);

    auto* g = new QGridLayout;
    g->addWidget(qv::medicine::ficha::Rotulo(this, QStringLiteral("Mão Direita")), 0, 0);
    edtResultadoMD
        = qv::medicine::ficha::Edit(this, dsFunDinamometrico, "edtResultadoMD", CFunDinamometrico::FEARESULTADOMD, 120);
    g->addWidget(edtResultadoMD, 0, 1);
    g->addWidget(qv::medicine::ficha::Rotulo(this, QStringLiteral("Mão Esquerda")), 0, 2);
    edtResultadoME
        = qv::medicine::ficha::Edit(this, dsFunDinamometrico, "edtResultadoME", CFunDinamometrico::FEARESULTADOME, 120);
    g->addWidget(edtResultadoME, 0, 3);
    // Result and conduct both use 1 and 2, the codes MarcasDinamometro expects. The acuity window
    // stores the same two result captions as 0 and 1, so the lists cannot be swapped.
    rgResultado = radiosOutro(this, dsFunDinamometrico, "rgResultado", QStringLiteral("Resultado"),
        CFunDinamometrico::FEARESULTADO, {QStringLiteral("Normal"), QStringLiteral("Alterado")}, {"1", "2"}, 2);
    rgConduta
        = radiosOutro(this, dsFunDinamometrico, "rgConduta", QStringLiteral("Conduta"), CFunDinamometrico::FEACONDUTA,
            {QStringLiteral("Encaminhamento"), QStringLiteral("Repetir Exame")}, {"1", "2"}, 2);
    g->addWidget(rgResultado, 1, 0, 1, 2);
    g->addWidget(rgConduta, 1, 2, 1, 2);
    g->addWidget(qv::medicine::ficha::Rotulo(this, QStringLiteral("Observações")), 2, 0);
    edtObservacoes
        = qv::medicine::ficha::Edit(this, dsFunDinamometrico, "edtObservacoes", CFunDinamometrico::FEAOBSERVACOES);
    g->addWidget(edtObservacoes, 2, 1, 1, 3);
    l->addLayout(g);
    l->addStretch(1);

    btnVisualizar = Botao(
        this, "btnVisualizar", QStringLiteral("Pré-Visualizar"), 1, &TfrmFunExaDinamometrico::btnVisualizarClick);
    BotaoRodape(btnVisualizar);
}

void TfrmFunExaDinamometrico::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    cabecalhoOutro(lblNome, lblEmpresa, lblFuncao);
    TClientDataSet* f = dmArqClinico->cdsFuncionario;
    lblTempoEmpresa->setText(valorOutro(f, CFuncionario::FUNTEMPOEMPRESA).toString());
    const QVariant idade = valorOutro(f, CFuncionario::FUNIDADE);
    // The suffix is added only to a known age; otherwise the label would read just " anos".
    lblIdade->setText(idade.isNull() ? QString() : idade.toString() + QStringLiteral(" anos"));
}

// Gathers the marks, date, age and user name into one map and hands it over in a single call, once
// the layout has loaded.
void TfrmFunExaDinamometrico::btnVisualizarClick()
{
    TClientDataSet* d = dinamometro();
    PrepararImpressaoClinico(false);
    qv::medicine::TrabalhoRelatorio job;
    if (!job.Carrega(QStringLiteral("ExaDinamometrico.fr3")))
        return;
    QVariantMap v = qv::medicine::MarcasDinamometro(
        valorOutro(d, CFunDinamometrico::FEARESULTADO), valorOutro(d, CFunDinamometrico::FEACONDUTA));
    const QVariant data = valorOutro(d, CFunDinamometrico::FEADATA);
    v.insert(QStringLiteral("Data"), data.isNull() ? QString() : data.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Whole calendar years up to today.
    QVariant nascimento = valorOutro(d, CFunDinamometrico::FUNNASCIMENTO);
    // The birth date that comes with the exam record wins; the employee record serves only when
    // that one is empty. With neither, the age is printed as an empty text.
    if (nascimento.isNull())
        nascimento = valorOutro(dmArqClinico->cdsFuncionario, CFuncionario::FUNNASCIMENTO);
    // The age is counted to the clock's today and not to FEADATA: an exam done at 40 and printed
    // again two years later shows 42.
    v.insert(QStringLiteral("Idade"),
        nascimento.isNull() ? QString()
                            : CalculaIdade(nascimento.toDate(), qv::sys::Clock::today()) + QStringLiteral(" anos"));
    v.insert(QStringLiteral("Usuario"), Sessao.UsuNome);
    job.Variaveis(v);
    job->ExecutaRelatorio(QStringLiteral("V"));
}

// Opens the window on the exam identified by `pFeaCodigo` and `pFunCodigo`, creating the record
// when there is none. The true it returns says that the window was shown and closed, not that
// anything was saved; a missing clinical module raises an error instead.
bool TfrmFunExaDinamometrico::Executa(
    const QVariant& pFunCodigo, const QVariant& pFeaCodigo, const QVariant& pProCodigo, const QVariant& pData)
{
    if (!dmArqClinico)
        throw qv::sys::Error(QStringLiteral("O módulo clínico não está disponível."));
    const ncl::cdsFunDinamometrico d(dinamometro());
    // Closed before the parameters change, so that Open fetches the row for the new keys and not
    // the one from an earlier call.
    d->Close();
    d.Params().FEACODIGO().SetValue(pFeaCodigo);
    d.Params().FUNCODIGO().SetValue(pFunCodigo);
    d->Open();
    if (d->IsEmpty()) {
        d->Append();
        const ncl::cdsFunDinamometrico novo(d);
        // The keys repeat the query's parameters, so the new record belongs to the same exam and
        // employee. Procedure and date are written only here: an existing record keeps its own,
        // whatever the caller passes.
        novo.FEACODIGO()->SetValue(pFeaCodigo);
        novo.FUNCODIGO()->SetValue(pFunCodigo);
        novo.PROCODIGO()->SetValue(pProCodigo);
        novo.FEADATA()->SetValue(pData);
    } else {
        d->Edit();
    }
    // Built only now because its base takes the dataset, which by this point is open and in insert
    // or edit state. It lives on the stack until the modal loop ends.
    TfrmFunExaDinamometrico form(nullptr);
    form.ShowModal();
    return true;
}

// ============================================================ ECG / EEG

TfrmAteEletro::TfrmAteEletro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAteEletro"));
    SetCaption(QStringLiteral("Atendimento - Eletrocaridograma e Eletroencefalograma"));
    resize(560, 300);
    // Name, birth date and company follow the employee record. Type of exam, weight and height are
    // plain boxes that stay empty until the caller uses the setters.
    TDataSource* fonte = dmArqClinico->dsFuncionario;
    auto* g = new QGridLayout;
    edtFuncionario = qv::medicine::ficha::Edit(this, fonte, "edtFuncionario", CFuncionario::FUNNOME);
    edtNascimento = qv::medicine::ficha::Edit(this, fonte, "edtNascimento", CFuncionario::FUNNASCIMENTO, 120);
    edtEmpresa = qv::medicine::ficha::Edit(this, fonte, "edtEmpresa", CFuncionario::EMPRAZAOSOCIAL);
    auto simples = [this](const char* nome) {
        auto* e = new TEdit(this);
        e->setObjectName(QLatin1String(nome));
        return e;
    };
    edtTipoExame = simples("edtTipoExame");
    edtPeso = simples("edtPeso");
    edtAltura = simples("edtAltura");
    // The order here is the order on screen, as the loop uses its counter for the grid row:
    // "Funcionário" goes to row 0 and "Altura" to row 5.
    const std::pair<QString, QLineEdit*> linhas[]
        = {{QStringLiteral("Funcionário"), edtFuncionario}, {QStringLiteral("Data Nascimento"), edtNascimento},
            {QStringLiteral("Empresa"), edtEmpresa}, {QStringLiteral("Tipo de Exame"), edtTipoExame},
            {QStringLiteral("Peso"), edtPeso}, {QStringLiteral("Altura"), edtAltura}};
    int i = 0;
    for (const auto& [caption, edit] : linhas) {
        g->addWidget(qv::medicine::ficha::Rotulo(this, caption), i, 0);
        g->addWidget(edit, i, 1);
        // Read-only still allows selecting text, which the click-to-copy in eventFilter relies on.
        edit->setReadOnly(true);
        // Sends the box's events through this form's eventFilter first; a box added outside this
        // list would not copy on a click.
        edit->installEventFilter(this);
        ++i;
    }
    btnOK = Botao(this, "btnOK", QStringLiteral("OK"), 1, &TfrmAteEletro::btnOKClick);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnOK);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(12, 10, 12, 10);
    l->addLayout(g);
    l->addStretch(1);
    l->addLayout(botoes);
}

// The boxes themselves hold type, weight and height; there is no second copy, so the getters
// return exactly what is on display.
QString TfrmAteEletro::TipoExame() const
{
    return edtTipoExame->text();
}
void TfrmAteEletro::SetTipoExame(const QString& v)
{
    edtTipoExame->setText(v);
}
QString TfrmAteEletro::Peso() const
{
    return edtPeso->text();
}
void TfrmAteEletro::SetPeso(const QString& v)
{
    edtPeso->setText(v);
}
QString TfrmAteEletro::Altura() const
{
    return edtAltura->text();
}
void TfrmAteEletro::SetAltura(const QString& v)
{
    edtAltura->setText(v);
}

void TfrmAteEletro::btnOKClick()
{
    // The result is set before closing, so it is already mrOk when the window goes away.
    SetModalResult(mrOk);
    Close();
}

// Acts on the release of any mouse button, since the press is what places the cursor and would
// drop a selection made earlier. The event is then passed to the base class and not swallowed
// here.
bool TfrmAteEletro::eventFilter(QObject* o, QEvent* e)
{
    // A click on a box selects its whole text and copies it.
    if (e->type() == QEvent::MouseButtonRelease)
        if (auto* edit = qobject_cast<QLineEdit*>(o)) {
            // The selection only shows the user what was taken; the copy itself is the setText
            // below, which takes the full text even if only part had been marked by dragging.
            edit->selectAll();
            if (QClipboard* c = QApplication::clipboard())
                c->setText(edit->text());
        }
    return TfrmPadrao::eventFilter(o, e);
}
