/*
 * Builds the risk dialog and moves one risk between its controls and the FRisco record.
 * CarregaRisco fills the controls from the record; AtualizaRisco copies them back, which grava
 * does after its checks and just before sending. The chosen type is the exception: rgRiscoClick
 * writes it to the record at once, because HabilitaCampos decides which fields are open from the
 * record and not from the radio group. An agent arrives by typed code, by the search dialog or by
 * choosing the absent type. A record must be set before the other steps, since the methods that
 * need one return at once without it.
 */
#include "risk/estrutura/analiseriscocadrisco.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/vcl.h"
#include "risk/comum/tiporisco.h"
#include "risk/pesquisas/agenteriscopesquisa.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace ncs = catalogo::ArqConsulta;
using qv::ui::TEdit;

namespace {

// eSocial code of the agent that stands for no risk. Finding it in a search result switches the
// type to absent, and grava skips the remaining field checks for it.
const QString kCodigoAusenciaCadRisco = QStringLiteral("09.01.001");

// The box belongs to dono, which destroys it with the form; the object name is the same as the
// member's name.
TEdit* caixaCadRisco(QWidget* dono, const char* nome)
{
    auto* e = new TEdit(dono);
    e->setObjectName(QLatin1String(nome));
    return e;
}

// A label over its control in the grid.
void poeCadRisco(
    QGridLayout* g, int linha, int coluna, const QString& rotulo, QWidget* w, int ocupa = 1, QLabel** lbl = nullptr)
{
    // The label takes the parent of w, so w must already have been created inside the panel that
    // holds the grid.
    auto* l = new QLabel(rotulo, w->parentWidget());
    l->setBuddy(w);
    // Each logical row uses two grid rows, the label above and the control below: linha 3 puts the
    // label in row 6 and the control in row 7. Widgets added to the grid by hand must follow the
    // same count.
    g->addWidget(l, linha * 2, coluna, 1, ocupa);
    g->addWidget(w, linha * 2 + 1, coluna, 1, ocupa);
    // Asked for by the two sign fields, whose labels get a tooltip later.
    if (lbl)
        *lbl = l;
}

// The order of itens matters to the callers, which store the chosen position or cast it to an
// enum.
qv::ui::TRadioGroup* grupoCadRisco(
    QWidget* dono, const char* nome, const QString& titulo, const QStringList& itens, int colunas)
{
    auto* g = new qv::ui::TRadioGroup(titulo, dono);
    g->setObjectName(QLatin1String(nome));
    g->SetItems(itens);
    g->SetColumns(colunas);
    return g;
}

} // namespace

namespace qv::risk {

// A comma decides how dots are read. With one, dots are thousands marks: "1.234,5" loses its dot,
// the comma becomes a dot and the result is 1234.5. Without one, a dot is the decimal point, so
// "1.5" gives 1.5 and "1.234" gives 1.234, not 1234.
double NumeroDigitado(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.contains(QLatin1Char(',')))
        t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Text that does not parse counts as 0, the same value as a blank box, so callers cannot tell
    // the two apart.
    return ok ? v : 0.0;
}

// Writes up to 12 significant digits with a decimal comma, no thousands marks and no padding
// zeros: 85 gives "85" and 0.01 gives "0,01", both of which NumeroDigitado reads back to the same
// number.
QString NumeroMostrado(double valor)
{
    // Zero means no value here. The empty box is read back as 0, so loading and saving an unset
    // measurement leaves it unset.
    if (valor == 0)
        return {};
    return QString::number(valor, 'g', 12).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace qv::risk

// Creates the controls and connects the two groups, but holds no record yet; CriaNovo and
// EditarRisco supply one before showing the dialog.
TfrmAnaliseRiscoCadRisco::TfrmAnaliseRiscoCadRisco(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoCadRisco"));
    SetCaption(QStringLiteral("Manutenção - Riscos"));
    resize(900, 700);
    auto* principal = new QVBoxLayout(this);

    // The order must match TTipoRisco, because the chosen position is cast straight to that enum
    // and back. The captions matter too: the selected one is passed to BuscaCodigoRisco and to the
    // agent search, so changing a text changes what is looked up.
    rgRisco = grupoCadRisco(this, "rgRisco", QStringLiteral("Tipo de Risco"),
        {QStringLiteral("Físico"), QStringLiteral("Químico"), QStringLiteral("Biológico"), QStringLiteral("Ergonômico"),
            QStringLiteral("Acidente"), QStringLiteral("Ausente")},
        6);
    principal->addWidget(rgRisco);

    auto* pnlDados = new QWidget(this);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* g = new QGridLayout(pnlDados);
    g->setContentsMargins(0, 0, 0, 0);
    edtCodAgente = caixaCadRisco(pnlDados, "edtCodAgente");
    edtCodAgente->setMaximumWidth(90);
    // Nine digits at most, so the largest typed code, 999999999, still fits the int that toInt
    // returns.
    edtCodAgente->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), this));
    edtDescricaoAgente = caixaCadRisco(pnlDados, "edtDescricaoAgente");
    edtDescricaoAgente->setReadOnly(true);
    edtCodESocial = caixaCadRisco(pnlDados, "edtCodESocial");
    edtCodESocial->setReadOnly(true);
    edtCodESocial->setMaximumWidth(110);
    btnPesquisar = Botao(pnlDados, "btnPesquisar", QString(), 1, &TfrmAnaliseRiscoCadRisco::btnPesquisarClick);
    btnPesquisar->setIcon(imgPadrao16(1));
    btnPesquisar->setToolTip(QStringLiteral("Pesquisar Agente de Risco"));
    btnPesquisar->setMaximumWidth(40);
    poeCadRisco(g, 0, 0, QStringLiteral("Código"), edtCodAgente);
    poeCadRisco(g, 0, 1, QStringLiteral("Agente"), edtDescricaoAgente, 4);
    poeCadRisco(g, 0, 5, QStringLiteral("eSocial"), edtCodESocial);
    // Grid row 1 is the control row of logical row 0, so the button lines up with the boxes and
    // not with their labels.
    g->addWidget(btnPesquisar, 1, 6);

    edtFonteGeradora = caixaCadRisco(pnlDados, "edtFonteGeradora");
    edtFonteGeradora->setMaxLength(200);
    edtPropagacao = caixaCadRisco(pnlDados, "edtPropagacao");
    edtPropagacao->setMaxLength(100);
    poeCadRisco(g, 1, 0, QStringLiteral("Fonte Geradora"), edtFonteGeradora, 4);
    poeCadRisco(g, 1, 4, QStringLiteral("Propagação"), edtPropagacao, 3);

    // Measurements: the sign of the value found and of the limit, both numbers, the unit.
    const auto* numero
        = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}([.,]\\d{0,6})?")), this);
    edtTipoVE = caixaCadRisco(pnlDados, "edtTipoVE");
    edtTipoVE->setMaxLength(2);
    edtTipoVE->setMaximumWidth(50);
    edtValorEncontrado = caixaCadRisco(pnlDados, "edtValorEncontrado");
    // Both number boxes share this validator: up to nine digits, then optionally one comma or dot
    // and up to six decimals. The form owns it, as a line edit does not take ownership of its
    // validator.
    edtValorEncontrado->setValidator(numero);
    edtTipoLT = caixaCadRisco(pnlDados, "edtTipoLT");
    edtTipoLT->setMaxLength(2);
    edtTipoLT->setMaximumWidth(50);
    edtLimiteTolerancia = caixaCadRisco(pnlDados, "edtLimiteTolerancia");
    edtLimiteTolerancia->setValidator(numero);
    edtUnidadeMedida = caixaCadRisco(pnlDados, "edtUnidadeMedida");
    // Read-only because the unit's code travels in the box's tag; text typed by hand would no
    // longer agree with that code.
    edtUnidadeMedida->setReadOnly(true);
    poeCadRisco(g, 2, 0, QStringLiteral("T.V.E"), edtTipoVE, 1, &lblTipoVE);
    poeCadRisco(g, 2, 1, QStringLiteral("Encontrado"), edtValorEncontrado);
    poeCadRisco(g, 2, 2, QStringLiteral("T.L.T."), edtTipoLT, 1, &lblTipoLT);
    poeCadRisco(g, 2, 3, QStringLiteral("L.T."), edtLimiteTolerancia);
    poeCadRisco(g, 2, 4, QStringLiteral("Unidade"), edtUnidadeMedida, 3);
    lblTipoLT->setToolTip(QStringLiteral("Tipo de Limite de Tolerância, informar sinal < ou > de acordo com o Limite "
                                         "de tolerância. Ex.: < 85 para um limite abaixo de 85."));
    lblTipoVE->setToolTip(QStringLiteral("Tipo do Valor Encontrado: informar o sinal < quando o valor encontrado "
                                         "estiver abaixo de um número. Ex.: < 0,01."));
    edtTipoLT->setToolTip(lblTipoLT->toolTip());
    edtTipoVE->setToolTip(lblTipoVE->toolTip());

    edtTempoExposicao = caixaCadRisco(pnlDados, "edtTempoExposicao");
    edtTempoExposicao->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), this));
    cbxTemExpTipo = new qv::ui::TComboBox(pnlDados);
    cbxTemExpTipo->setObjectName(QStringLiteral("cbxTemExpTipo"));
    // grava compares the chosen text with these words in lower case, so a new entry here must be
    // added there as well.
    cbxTemExpTipo->SetItems({QStringLiteral("minutos"), QStringLiteral("horas")});
    // Starts with nothing chosen, which grava accepts as a blank exposure unit.
    cbxTemExpTipo->setCurrentIndex(-1);
    cbxFrequencia = new qv::ui::TComboBox(pnlDados);
    cbxFrequencia->setObjectName(QStringLiteral("cbxFrequencia"));
    // The same three words are checked in grava, and the text itself is what the record stores.
    cbxFrequencia->SetItems({QStringLiteral("Dia"), QStringLiteral("Semana"), QStringLiteral("Mês")});
    cbxFrequencia->setCurrentIndex(-1);
    chkUltrapassaLimTolBiologico
        = new qv::ui::TCheckBox(QStringLiteral("Ultrapassa Limite de Tolerância biológico?"), pnlDados);
    chkUltrapassaLimTolBiologico->setObjectName(QStringLiteral("chkUltrapassaLimTolBiologico"));
    poeCadRisco(g, 3, 0, QStringLiteral("Exposição"), edtTempoExposicao);
    poeCadRisco(g, 3, 1, QStringLiteral("Tipo"), cbxTemExpTipo);
    poeCadRisco(g, 3, 2, QStringLiteral("Frequência"), cbxFrequencia);
    // The check box carries its own caption, so it skips poeCadRisco and goes directly to row 7,
    // the control row of logical row 3 (3 * 2 + 1).
    g->addWidget(chkUltrapassaLimTolBiologico, 7, 3, 1, 4);
    principal->addWidget(pnlDados);

    // Positions are fixed in the code: 1 is the quantitative evaluation that needs a technique,
    // and 2 is the option some types switch off. The record stores position plus one, so
    // quantitative is saved as 2.
    rgbTipoAvaliacao = grupoCadRisco(this, "rgbTipoAvaliacao", QStringLiteral("Tipo Avaliação "),
        {QStringLiteral("Avaliação Qualitativa"), QStringLiteral("Avaliação Quantitativa"),
            QStringLiteral("Não Quantificado")},
        3);
    principal->addWidget(rgbTipoAvaliacao);
    principal->addWidget(
        new QLabel(QStringLiteral("Técnica utilizada para medição da intensidade ou concentração(eSocial)"), this));
    edtTecnica = caixaCadRisco(this, "edtTecnica");
    edtTecnica->setMaxLength(40);
    principal->addWidget(edtTecnica);
    rgbTipoExposicao = grupoCadRisco(this, "rgbTipoExposicao", QStringLiteral("Tipo de Exposição "),
        {QStringLiteral("Habitual e Permanente"), QStringLiteral("Ocasional e Intermitente"),
            QStringLiteral("Eventualmente")},
        3);
    principal->addWidget(rgbTipoExposicao);
    principal->addWidget(new QLabel(QStringLiteral("Detalhes/Descrição do Fator de risco(eSocial)"), this));
    mmoDetalhe = new qv::ui::TMemo(this);
    mmoDetalhe->setObjectName(QStringLiteral("mmoDetalhe"));
    mmoDetalhe->setMaximumHeight(80);
    principal->addWidget(mmoDetalhe);

    auto* grpESocial = new QGroupBox(QStringLiteral("Preenchimento eSocial"), this);
    grpESocial->setObjectName(QStringLiteral("grpESocial"));
    auto* le = new QVBoxLayout(grpESocial);
    // Adds one eSocial question to the group, in the order of the calls. The texts are narrow
    // literals with accents, hence fromUtf8. It captures locals by reference, so it must not
    // outlive the constructor.
    auto marca = [&](const char* nome, const char* texto) {
        auto* c = new qv::ui::TCheckBox(QString::fromUtf8(texto), grpESocial);
        c->setObjectName(QLatin1String(nome));
        le->addWidget(c);
        return c;
    };
    chkInsalubridade = marca(
        "chkInsalubridade", "A exposição ao fator de risco/execução da atividade configura trabalho insalubre?");
    chkPericulosidade = marca(
        "chkPericulosidade", "A exposição ao fator de risco/execução da atividade configura trabalho perigoso?");
    chkAposentadoriaEspecial = marca("chkAposentadoriaEspecial",
        "A exposição ao fator de risco/execução da atividade enseja recolhimento do adicional para o financiamento "
        "da aposentadoria especial?");
    principal->addWidget(grpESocial);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    btnCancelar
        = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmAnaliseRiscoCadRisco::btnCancelarClick);
    btnCancelar->setIcon(imgPadrao16(5));
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmAnaliseRiscoCadRisco::btnGravarClick,
        QColor(0x00, 0x80, 0x00));
    btnGravar->setIcon(imgPadrao16(4));
    rodape->addWidget(btnCancelar);
    rodape->addWidget(btnGravar);
    principal->addLayout(rodape);

    // Connected last, when the controls the handlers touch already exist.
    connect(rgRisco, &qv::ui::TRadioGroup::OnClick, this, [this] { Protegido([this] { rgRiscoClick(); }); });
    connect(rgbTipoAvaliacao, &qv::ui::TRadioGroup::OnClick, this,
        [this] { Protegido([this] { rgbTipoAvaliacaoClick(); }); });
}

TfrmAnaliseRiscoCadRisco::~TfrmAnaliseRiscoCadRisco() = default;

// Takes ownership and destroys any earlier record, so a pointer got from Risco() before this call
// is no longer valid. The controls are not refreshed; the caller follows with CarregaRisco or
// HabilitaCampos.
void TfrmAnaliseRiscoCadRisco::SetRisco(std::unique_ptr<TAnaliseRiscoGHEAgenteRisco> risco)
{
    FRisco = std::move(risco);
}

void TfrmAnaliseRiscoCadRisco::FixaTipo()
{
    // Disabling the group is not enough by itself: HabilitaCampos sets its state again on each run
    // and consults this flag to keep it off.
    FTipoFixo = true;
    rgRisco->setEnabled(false);
}

void TfrmAnaliseRiscoCadRisco::CarregaRisco()
{
    if (!FRisco)
        return;
    const TAnaliseRiscoGHEAgenteRisco& r = *FRisco;
    // A code of 0 is shown as an empty box, which grava then refuses as an invalid agent.
    edtCodAgente->setText(r.AgenteRisco() > 0 ? QString::number(r.AgenteRisco()) : QString());
    edtDescricaoAgente->setText(r.AgenteRiscoDesc());
    edtCodESocial->setText(r.ESocial());
    edtFonteGeradora->setText(r.FonteGeradora());
    edtPropagacao->setText(r.Propagacao());
    edtTipoVE->setText(r.TVE());
    edtValorEncontrado->setText(qv::risk::NumeroMostrado(r.Encontrado()));
    edtTipoLT->setText(r.TLT());
    edtLimiteTolerancia->setText(qv::risk::NumeroMostrado(r.LT()));
    // The empty third argument leaves the limit alone; the line above has just filled it from the
    // record.
    preencheUnidade(r.Unidade(), r.UnidadeDesc(), {});
    edtTempoExposicao->setText(r.TempoExposicao() > 0 ? QString::number(r.TempoExposicao()) : QString());
    cbxTemExpTipo->SetText(r.TempoExpTipo());
    cbxFrequencia->SetText(r.FreqExposicao());
    chkUltrapassaLimTolBiologico->setChecked(r.UltrapassaLimTomBiologico() == 1);
    // The record counts from 1 and the group from 0, so a stored 0 becomes -1, no button chosen.
    rgbTipoAvaliacao->SetItemIndex(r.TipoAvaliacao() - 1);
    edtTecnica->setText(r.TecMedicao());
    rgbTipoExposicao->SetItemIndex(r.TipoExposicao() - 1);
    mmoDetalhe->setPlainText(r.Detalhes());
    chkInsalubridade->setChecked(r.Insalubridade() == 1);
    chkPericulosidade->setChecked(r.Periculosidade() == 1);
    chkAposentadoriaEspecial->setChecked(r.AposentadoraEsp() == 1);
    rgRisco->SetItemIndex(int(r.TipoRisco()));
    // The record's type may close fields that the previous state of the dialog had open, so the
    // rules are applied once the values are in place.
    HabilitaCampos();
}

// Copies the controls whether they are enabled or not, so text left in a field that the current
// type has closed still reaches the record. The GHE and client codes have no control and are left
// as they are.
void TfrmAnaliseRiscoCadRisco::AtualizaRisco()
{
    if (!FRisco)
        return;
    TAnaliseRiscoGHEAgenteRisco& r = *FRisco;
    // With no type chosen the index is -1, which must not be cast to the enum; the record keeps
    // the type it had.
    if (rgRisco->ItemIndex() >= 0)
        r.SetTipoRisco(TTipoRisco(rgRisco->ItemIndex()));
    r.SetAgenteRisco(edtCodAgente->text().trimmed().toInt());
    r.SetAgenteRiscoDesc(edtDescricaoAgente->text());
    r.SetESocial(edtCodESocial->text());
    r.SetFonteGeradora(edtFonteGeradora->text());
    r.SetPropagacao(edtPropagacao->text());
    r.SetTVE(edtTipoVE->text());
    r.SetEncontrado(qv::risk::NumeroDigitado(edtValorEncontrado->text()));
    r.SetTLT(edtTipoLT->text());
    r.SetLT(qv::risk::NumeroDigitado(edtLimiteTolerancia->text()));
    // The unit's code comes from the tag set by preencheUnidade, while its description comes from
    // the visible text.
    r.SetUnidade(qv::ui::Tag(edtUnidadeMedida));
    r.SetUnidadeDesc(edtUnidadeMedida->text());
    r.SetTempoExposicao(edtTempoExposicao->text().trimmed().toInt());
    r.SetTempoExpTipo(cbxTemExpTipo->Text());
    r.SetFreqExposicao(cbxFrequencia->Text());
    r.SetUltrapassaLimTomBiologico(chkUltrapassaLimTolBiologico->isChecked() ? 1 : 0);
    // Back to counting from 1; no choice (-1) is stored as 0.
    r.SetTipoAvaliacao(rgbTipoAvaliacao->ItemIndex() + 1);
    r.SetTecMedicao(edtTecnica->text());
    r.SetTipoExposicao(rgbTipoExposicao->ItemIndex() + 1);
    r.SetDetalhes(mmoDetalhe->toPlainText());
    r.SetInsalubridade(chkInsalubridade->isChecked() ? 1 : 0);
    r.SetPericulosidade(chkPericulosidade->isChecked() ? 1 : 0);
    r.SetAposentadoraEsp(chkAposentadoriaEspecial->isChecked() ? 1 : 0);
}

// Opens every field and then closes those the type does not use, so the result depends on the type
// and not on the type chosen before it. The switch reads the record, so a change in the radio
// group must be written there first.
void TfrmAnaliseRiscoCadRisco::HabilitaCampos()
{
    if (!FRisco)
        return;
    const QList<QWidget*> todos = {edtCodAgente, edtCodESocial, edtDescricaoAgente, btnPesquisar, edtFonteGeradora,
        edtPropagacao, edtTipoVE, edtValorEncontrado, edtTipoLT, edtLimiteTolerancia, edtUnidadeMedida,
        edtTempoExposicao, cbxTemExpTipo, cbxFrequencia, chkUltrapassaLimTolBiologico, rgbTipoAvaliacao, edtTecnica,
        rgbTipoExposicao, mmoDetalhe, chkInsalubridade, chkPericulosidade, chkAposentadoriaEspecial};
    for (QWidget* w : todos)
        w->setEnabled(true);
    // In Qt a button disabled on its own stays disabled when its group is enabled, so this one is
    // opened again separately.
    rgbTipoAvaliacao->Button(2)->setEnabled(true);
    rgRisco->setEnabled(!FTipoFixo);
    QList<QWidget*> desliga;
    bool semNaoQuantificado = false;
    switch (FRisco->TipoRisco()) {
    case TTipoRisco::trFisico:
        // A physical risk has no signs for the value found and the limit, and does not offer the
        // unquantified evaluation.
        desliga = {edtTipoVE, edtTipoLT};
        semNaoQuantificado = true;
        break;
    case TTipoRisco::trQuimico:
        // Chemical risks keep every field and all three evaluations open.
        break;
    case TTipoRisco::trBiologico:
        // No measurements for a biological risk. Closing the evaluation group also matters to
        // grava, which skips the evaluation checks while the group is disabled.
        desliga = {edtTipoVE, edtValorEncontrado, edtTipoLT, edtLimiteTolerancia, edtUnidadeMedida, rgbTipoAvaliacao,
            edtTecnica};
        break;
    case TTipoRisco::trErgonomico:
        desliga = {edtPropagacao, edtTipoVE};
        semNaoQuantificado = true;
        break;
    case TTipoRisco::trAcidente:
        // The fields closed for a biological risk, plus the propagation.
        desliga = {edtPropagacao, edtTipoVE, edtValorEncontrado, edtTipoLT, edtLimiteTolerancia, edtUnidadeMedida,
            rgbTipoAvaliacao, edtTecnica};
        break;
    case TTipoRisco::trAusente:
        // Closes the whole list. The type group is not in it, so the user can still leave the
        // absent type unless the type is fixed.
        desliga = todos;
        break;
    }
    for (QWidget* w : desliga)
        w->setEnabled(false);
    // Runs after the loops because the button is handled apart from its group, which stays open
    // for these types.
    if (semNaoQuantificado)
        rgbTipoAvaliacao->Button(2)->setEnabled(false);
}

void TfrmAnaliseRiscoCadRisco::rgRiscoClick()
{
    if (!FRisco || rgRisco->ItemIndex() < 0)
        return;
    // The record must have the new type before HabilitaCampos runs, or the fields would follow the
    // old one.
    FRisco->SetTipoRisco(TTipoRisco(rgRisco->ItemIndex()));
    // The agent boxes are about to be closed, and grava still demands an agent code and
    // description, so they are filled here for the user.
    if (FRisco->TipoRisco() == TTipoRisco::trAusente)
        PreencheRiscoAusente();
    HabilitaCampos();
}

void TfrmAnaliseRiscoCadRisco::rgbTipoAvaliacaoClick()
{
    // The technique belongs to the quantitative evaluation, position 1, which is also the case
    // where grava requires it. The test on the group keeps the box closed for types that have no
    // evaluation.
    edtTecnica->setEnabled(rgbTipoAvaliacao->isEnabled() && rgbTipoAvaliacao->ItemIndex() == 1);
}

void TfrmAnaliseRiscoCadRisco::PreencheRiscoAusente()
{
    // The qualified name is needed: inside this class the bare name finds this method and hides
    // the function of the same name in qv::risk.
    qv::risk::PreencheRiscoAusente(edtCodAgente, edtCodESocial, edtDescricaoAgente, edtFonteGeradora);
}

bool TfrmAnaliseRiscoCadRisco::tipoEscolhido()
{
    return qv::risk::TipoDeRiscoEscolhido(rgRisco);
}

// Keeps the unit's code and text together, the code in the box's tag. A null or missing limite
// leaves the tolerance limit as typed, while a limit of 85 replaces it with "85" and a limit of 0
// empties it.
void TfrmAnaliseRiscoCadRisco::preencheUnidade(const QVariant& codigo, const QString& texto, const QVariant& limite)
{
    qv::ui::SetTag(edtUnidadeMedida, codigo.toInt());
    edtUnidadeMedida->setText(texto);
    if (limite.isValid() && !limite.isNull())
        edtLimiteTolerancia->setText(qv::risk::NumeroMostrado(limite.toDouble()));
}

void TfrmAnaliseRiscoCadRisco::FormKeyPress(QObject* sender, QChar& key)
{
    if (key == QChar(13) && sender == edtCodAgente) {
        // Clearing the key marks Enter as used, so it is not handled a second time after the
        // lookup.
        key = QChar();
        edtCodAgenteKeyPress();
        return;
    }
    TfrmPadrao::FormKeyPress(sender, key);
}

void TfrmAnaliseRiscoCadRisco::edtCodAgenteKeyPress()
{
    const QString codigo = edtCodAgente->text().trimmed();
    if (codigo.isEmpty() || !FRisco || !tipoEscolhido())
        return;
    // The old agent's data goes before the query, so a code that is not found leaves the
    // description empty and grava refuses it. The limit stays, as no new one is passed.
    edtDescricaoAgente->clear();
    edtCodESocial->clear();
    preencheUnidade(0, QString(), {});
    const auto agentes = ncs::cdsAgenteRisco::De(dmArqConsulta);
    using P = ncs::cdsAgenteRisco::Param;
    // The search covers the typed code within the chosen type, and the type's own code is found
    // from its caption. That is why a type must be chosen first.
    qv::data::Reabre(agentes,
        {{P::CLICODIGO, Sessao.CliCodigo}, {P::RISCODIGO, dmArqConsulta->BuscaCodigoRisco(rgRisco->SelectedCaption())},
            {P::TIPOPARAMETRO, 2}, {P::AGTCODIGO, codigo.toInt()}});
    // Nothing found: the focus stays on the code so that it can be corrected.
    if (agentes->IsEmpty())
        return;
    edtDescricaoAgente->setText(agentes.AGTDESCRICAO()->AsString());
    edtCodESocial->setText(agentes.AGTCODFATRIS()->AsString());
    const auto unidades = ncs::cdsUnidadeMedida::De(dmArqConsulta);
    // The unit list may be closed or empty for this agent; the unit then stays blank, as cleared
    // above.
    if (unidades->Active() && !unidades->IsEmpty())
        preencheUnidade(
            unidades.UNICODIGO()->Value(), unidades.UNIDESCRICAO()->AsString(), unidades.RAULIMITE()->Value());
    edtFonteGeradora->setFocus(Qt::OtherFocusReason);
}

void TfrmAnaliseRiscoCadRisco::btnPesquisarClick()
{
    if (!FRisco || !tipoEscolhido())
        return;
    // The absent type brings its own agent, so there is nothing to search for.
    if (rgRisco->ItemIndex() == int(TTipoRisco::trAusente)) {
        MensagemErro(
            QStringLiteral("Tipo de Risco Ausente não permite selecionar agente de risco."), QStringLiteral("Atenção"));
        return;
    }
    const QString tipo = rgRisco->SelectedCaption();
    const int indice = rgRisco->ItemIndex();
    // The three types for which HabilitaCampos leaves the unit box open; the search is told
    // whether a unit matters.
    const bool unidade = indice == int(TTipoRisco::trFisico) || indice == int(TTipoRisco::trQuimico)
        || indice == int(TTipoRisco::trErgonomico);
    if (!TfrmAgenteRiscoPesquisa::Escolhe(this, tipo, unidade))
        return;
    const auto agentes = ncs::cdsAgenteRisco::De(dmArqConsulta);
    // The search hands its choice back as the current row of the shared agent data set, so the row
    // is read right after the dialog closes.
    edtCodAgente->setText(agentes.AGTCODIGO()->AsString());
    edtDescricaoAgente->setText(agentes.AGTDESCRICAO()->AsString());
    edtCodESocial->setText(agentes.AGTCODFATRIS()->AsString());
    const auto unidades = ncs::cdsUnidadeMedida::De(dmArqConsulta);
    if (unidades->Active() && !unidades->IsEmpty())
        preencheUnidade(
            unidades.UNICODIGO()->Value(), unidades.UNIDESCRICAO()->AsString(), unidades.RAULIMITE()->Value());
    // The absence agent chosen under another type: the risk is an absent one.
    if (agentes.AGTCODFATRIS()->AsString().trimmed() == kCodigoAusenciaCadRisco && !FTipoFixo) {
        rgRisco->SetItemIndex(int(TTipoRisco::trAusente));
        // Called directly so that the record's type, the absence agent and the field states follow
        // the new selection at this point.
        rgRiscoClick();
    }
}

// Checks one rule at a time and stops at the first that fails, before the record's other fields
// are touched. Once they pass, the record is filled from the controls and sent; a refusal by the
// server leaves the dialog open with what was typed.
bool TfrmAnaliseRiscoCadRisco::grava()
{
    if (!FRisco || !tipoEscolhido())
        return false;
    // Shows the message, moves the focus and returns false, so a check can end with a single
    // return. A null foco gives the message alone.
    auto falha = [](const QString& texto, QWidget* foco) {
        MsgInformacao(texto);
        // A group takes the focus on its chosen button, or its first.
        if (auto* g = qobject_cast<qv::ui::TRadioGroup*>(foco))
            foco = g->Button(std::max(0, g->ItemIndex()));
        if (foco)
            foco->setFocus(Qt::OtherFocusReason);
        return false;
    };
    // The description box is read-only, so an empty one means the code was not resolved to an
    // agent.
    if (edtCodAgente->text().trimmed().isEmpty() || edtDescricaoAgente->text().trimmed().isEmpty())
        return falha(QStringLiteral("Agente inválido. Verifique!"), edtCodAgente);
    const QString eSocial = edtCodESocial->text();
    // An absent risk has its fields closed, so the user could not satisfy the checks below.
    if (eSocial != kCodigoAusenciaCadRisco) {
        if (edtFonteGeradora->text().trimmed().isEmpty())
            return falha(QStringLiteral("Fonte Geradora inválida. Verifique!"), edtFonteGeradora);
        // Takes the three characters after the second dot: "09.01.001" gives "001". A code ending
        // in "999" needs details, and one too short yields an empty text that does not match.
        if (eSocial.mid(6, 3) == QLatin1String("999") && mmoDetalhe->toPlainText().trimmed().isEmpty())
            return falha(QStringLiteral("Para esse risco, é obrigatório o preenchimento do campo detalhes. Obrigação "
                                        "do eSocial"),
                mmoDetalhe);
        // Biological and accident risks have this group closed, so no evaluation is asked of them.
        if (rgbTipoAvaliacao->isEnabled()) {
            const int avaliacao = rgbTipoAvaliacao->ItemIndex();
            if (avaliacao < 0)
                return falha(QStringLiteral("Informe um Tipo de Avaliação. Verifique!"), rgbTipoAvaliacao);
            // A blank or zero value passes, since NumeroDigitado gives 0 for both.
            if (avaliacao == 2 && qv::risk::NumeroDigitado(edtValorEncontrado->text()) > 0)
                return falha(
                    QStringLiteral("Esse tipo de avaliação não permite valor encontrado. Verifique!"), nullptr);
            if (avaliacao == 1 && edtTecnica->text().trimmed().isEmpty())
                return falha(
                    QStringLiteral("Para Avaliação quantitativa, é necessário informar a Técnica Utilizada(eSocial)."),
                    edtTecnica);
        }
        // Blank is accepted. Lower case lets a stored text such as "Minutos" pass as well.
        const QString tempo = cbxTemExpTipo->Text().trimmed().toLower();
        if (!tempo.isEmpty() && tempo != QLatin1String("minutos") && tempo != QLatin1String("horas"))
            return falha(QStringLiteral("Tipo de Tempo de exposição inválido. Verifique!"), cbxTemExpTipo);
        const QString frequencia = cbxFrequencia->Text().trimmed().toLower();
        // The accented word uses QStringLiteral because QLatin1String would read its UTF-8 bytes
        // as two separate characters, and the comparison would fail.
        if (!frequencia.isEmpty() && frequencia != QLatin1String("dia") && frequencia != QLatin1String("semana")
            && frequencia != QStringLiteral("mês"))
            return falha(QStringLiteral("Tipo de Frequência  inválida. Verifique!"), cbxFrequencia);
    }
    QString retorno;
    bool ok = false;
    {
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // The client comes from the session at the moment of saving, not from what the record held
        // before.
        FRisco->SetCLICODIGO(Sessao.CliCodigo);
        // Must come before ParaJson, which builds the message from the record and not from the
        // controls.
        AtualizaRisco();
        ok = proxy.GravarGHERisco(QJsonValue(FRisco->ParaJson()), retorno);
    }
    if (!ok) {
        MensagemErro(QStringLiteral("Não foi possível gravar o risco.") + QStringLiteral("\r\n") + retorno,
            QStringLiteral("Atenção"));
        return false;
    }
    return true;
}

void TfrmAnaliseRiscoCadRisco::btnGravarClick()
{
    // A refused save leaves the dialog open; the modal result is set after the server has accepted
    // the risk.
    if (grava())
        SetModalResult(qv::ui::mrOk);
}

void TfrmAnaliseRiscoCadRisco::btnCancelarClick()
{
    SetModalResult(qv::ui::mrCancel);
}

std::unique_ptr<TfrmAnaliseRiscoCadRisco> TfrmAnaliseRiscoCadRisco::CriaNovo(int pGHE)
{
    auto dlg = std::make_unique<TfrmAnaliseRiscoCadRisco>(nullptr);
    auto risco = std::make_unique<TAnaliseRiscoGHEAgenteRisco>();
    risco->SetGHECODIGO(pGHE);
    // The record goes in before HabilitaCampos, which does nothing without one.
    dlg->SetRisco(std::move(risco));
    dlg->rgbTipoAvaliacao->SetItemIndex(0);
    dlg->rgbTipoExposicao->SetItemIndex(0);
    // No type chosen, so grava stops at tipoEscolhido until the user picks one.
    dlg->rgRisco->SetItemIndex(-1);
    dlg->HabilitaCampos();
    return dlg;
}

bool TfrmAnaliseRiscoCadRisco::IncluirRisco(int pGHE, QString& pRetorno)
{
    Q_UNUSED(pRetorno);
    // The temporary pointer keeps the dialog alive until ShowModal returns and then destroys it.
    // Cancelling also ends in true, so the result does not tell whether a risk was saved.
    CriaNovo(pGHE)->ShowModal();
    return true;
}

bool TfrmAnaliseRiscoCadRisco::EditarRisco(
    int pGHE, int pRisco, int pAgente, const QString& pFonteGeradora, QString& pRetorno)
{
    auto dlg = std::make_unique<TfrmAnaliseRiscoCadRisco>(nullptr);
    std::unique_ptr<TAnaliseRiscoGHEAgenteRisco> risco;
    {
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        bool encontrado = false;
        // The answer is tested and converted inside this block, while the proxy it came from still
        // exists.
        const QJsonValue& resposta
            = proxy.ConsultarGHERisco(pGHE, pRisco, pAgente, pFonteGeradora, encontrado, pRetorno);
        if (!encontrado)
            return false;
        if (!resposta.isObject()) {
            pRetorno = QStringLiteral("Risco recebido do servidor inválido: a resposta não é um objeto.");
            return false;
        }
        // A qv::sys::Error raised by the conversion becomes the caller's text, and the dialog is
        // not shown.
        try {
            risco = std::make_unique<TAnaliseRiscoGHEAgenteRisco>(
                TAnaliseRiscoGHEAgenteRisco::DeJson(resposta.toObject()));
        } catch (const qv::sys::Error& e) {
            pRetorno = e.message();
            return false;
        }
    }
    // The record must be in place before CarregaRisco, which returns at once without one and would
    // leave the dialog blank.
    dlg->SetRisco(std::move(risco));
    dlg->CarregaRisco();
    dlg->FixaTipo();
    dlg->ShowModal();
    return true;
}

#include "moc_analiseriscocadrisco.cpp"
