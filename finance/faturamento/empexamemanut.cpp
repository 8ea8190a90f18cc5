/*
 * Edits the prices of one exam for a client company directly on the current cdsEmpExame row,
 * through boxes bound to its fields. kCamposExame ties each kind of price to its three fields, and
 * the loops over the kinds depend on it. FormShow locks the boxes, and LiberaDesconto opens them
 * after a master user and a reason have been obtained. From then on a typed discount recomputes
 * the client value and a typed value recomputes the discount, with iTipoEdicao and the focus
 * telling which side is being typed. On saving, Valida requires an exam and AntesDeAplicar settles
 * the client values before the row is sent.
 */
#include "finance/faturamento/empexamemanut.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/contratos/administracao.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/decimal.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/form.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>

using qv::data::Decimal;
using qv::data::RoundingMode;
using qv::data::TClientDataSet;
namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;
namespace nomesGeral = catalogo::ArqCadastroGeral;
namespace nomesConsulta = catalogo::ArqConsulta;
using CamposExame = nomesEmpresa::cdsEmpExame::Campo;

namespace {

// The fields of each kind, in the dialog's order.
struct CamposTipoExame {
    // The client value under the table price, the fixed value and the percent discount of one
    // kind. The first two share a box on screen; ligaValores picks which one it shows.
    QLatin1String valor, fixo, desconto;
};
// Indexed by Tipo, so the rows must keep the enum's order: index 2 is Periodico and holds the PER
// fields. A row out of place would store one kind's price under another, and a kind added to the
// enum without a row here would get empty field names.
const CamposTipoExame kCamposExame[TfrmEmpExameManut::NumTipos] = {
    {CamposExame::EXAVALORCLIENTE, CamposExame::EXAVALORFIXO, CamposExame::EXADESCONTO},
    {CamposExame::EXAVALORCLIENTEADM, CamposExame::EXAVALORFIXOADM, CamposExame::EXADESCONTOADM},
    {CamposExame::EXAVALORCLIENTEPER, CamposExame::EXAVALORFIXOPER, CamposExame::EXADESCONTOPER},
    {CamposExame::EXAVALORCLIENTEDEM, CamposExame::EXAVALORFIXODEM, CamposExame::EXADESCONTODEM},
    {CamposExame::EXAVALORCLIENTEMUD, CamposExame::EXAVALORFIXOMUD, CamposExame::EXADESCONTOMUD},
    {CamposExame::EXAVALORCLIENTERET, CamposExame::EXAVALORFIXORET, CamposExame::EXADESCONTORET},
};

// TIPODESC: "1" the table value less the discounts, "2" fixed values.
const QString kExameTabelado = QStringLiteral("1");
// Must stay the second option of rgTipoDesc, because fixo() tests for index 1 and not for this
// key.
const QString kExameFixo = QStringLiteral("2");

// Each handler wraps the shared data set anew, so all of them read and write its current row.
nomesEmpresa::cdsEmpExame linhaExame()
{
    return nomesEmpresa::cdsEmpExame(dmArqAdmCadEmpresa->cdsEmpExame);
}

// Brings the double of a spin box to the scale of its field before any arithmetic, so binary noise
// does not reach the result: 12.5 with casas 4 becomes 12.5000. A double that cannot be converted
// counts as zero at that scale.
Decimal decimalDaCaixa(double v, int casas)
{
    Decimal d;
    if (!Decimal::tryFromDouble(v, d))
        return Decimal(0, casas);
    return d.rescaled(casas, RoundingMode::HalfEven);
}

} // namespace

// Geral and any number outside the enum share the default caption. The accented texts also end up
// in the movement title when a label is clicked.
QString TfrmEmpExameManut::NomeTipo(int tipo)
{
    switch (tipo) {
    case Admissional:
        return QStringLiteral("Admissional");
    case Periodico:
        return QStringLiteral("Periódico");
    case Demissional:
        return QStringLiteral("Demissional");
    case MudancaFuncao:
        return QStringLiteral("Mudança de Função");
    case Retorno:
        return QStringLiteral("Retorno ao Trabalho");
    default:
        return QStringLiteral("Geral");
    }
}

// For a table value of 80.00 and a discount of 12.5 the part is 10 and the result 70.00. A
// negative discount is a surcharge: -10 gives 88.00.
Decimal TfrmEmpExameManut::ValorComDesconto(const Decimal& tabela, const Decimal& desconto)
{
    // T - T x d / 100, exactly (T to the cent, d to four places), then to the cent.
    const Decimal parte = tabela.multiply(desconto, 6, RoundingMode::HalfEven).divide(100, 8, RoundingMode::HalfEven);
    // Rounding to the cent is left to the end, and ties go to the even cent: 10.01 at 50 % leaves
    // 5.005 and gives 5.00, while 10.03 leaves 5.015 and gives 5.02.
    return (tabela - parte).rescaled(2, RoundingMode::HalfEven);
}

bool TfrmEmpExameManut::DescontoDoValor(const Decimal& tabela, const Decimal& valor, Decimal& desconto)
{
    // Guards the division below. On false the output argument is left as the caller passed it, so
    // callers must test the result before using it.
    if (tabela.signum() <= 0)
        return false;
    // 100 - v x 100 / T, to four places.
    const Decimal razao = (valor * 100).divide(tabela, 8, RoundingMode::HalfEven);
    // The ratio carries eight places so that this cut to four is the one that shows: 20.00 on
    // 30.00 gives 66.66666667, then 33.3333.
    desconto = (Decimal::fromInt(100) - razao).rescaled(4, RoundingMode::HalfEven);
    return true;
}

TfrmEmpExameManut::TfrmEmpExameManut(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsEmpExame, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmEmpExameManut"));
    SetCaption(QStringLiteral("Manutenção - Exames de Empresas"));
    resize(720, 420);
    ReeditaNaRecusa(true);

    // The exam: its code with the search, CBHPM, name and table value.
    auto* pnlExame = new QWidget(Panel2);
    pnlExame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // labels right above their boxes
    auto* ge = new QGridLayout(pnlExame);
    ge->setContentsMargins(0, 0, 0, 0);
    edtEXACODIGO = Campos().Liga<qv::ui::TDBEdit>("edtEXACODIGO", CamposExame::EXACODIGO.data(), pnlExame);
    // Code, name and table value cannot be typed or reached with Tab; the exam search fills them.
    // The CBHPM box stays editable.
    edtEXACODIGO->setReadOnly(true);
    edtEXACODIGO->setFocusPolicy(Qt::NoFocus);
    btnPesqExame = BotaoPadrao(pnlExame, "btnPesqExame", QStringLiteral("..."), 1);
    btnPesqExame->setToolTip(QStringLiteral("Pesquisar exame"));
    btnPesqExame->setFixedWidth(32);
    LigaBotao(btnPesqExame, this, &TfrmEmpExameManut::btnPesqExameClick);
    edtEXACBHPM = Campos().Liga<qv::ui::TDBEdit>("edtEXACBHPM", CamposExame::EXACBHPM.data(), pnlExame);
    edtEXANOMECOMERCIAL
        = Campos().Liga<qv::ui::TDBEdit>("edtEXANOMECOMERCIAL", CamposExame::EXANOMECOMERCIAL.data(), pnlExame);
    edtEXANOMECOMERCIAL->setReadOnly(true);
    edtEXANOMECOMERCIAL->setFocusPolicy(Qt::NoFocus);
    edtEXAVALOR = Campos().Liga<qv::ui::TDBCalcEdit>("edtEXAVALOR", CamposExame::EXAVALOR.data(), pnlExame);
    edtEXAVALOR->setReadOnly(true);
    edtEXAVALOR->setFocusPolicy(Qt::NoFocus);
    ge->addWidget(new QLabel(QStringLiteral("Código"), pnlExame), 0, 0, 1, 2);
    ge->addWidget(new QLabel(QStringLiteral("CBHPM"), pnlExame), 0, 2);
    ge->addWidget(new QLabel(QStringLiteral("Nome"), pnlExame), 0, 3);
    ge->addWidget(new QLabel(QStringLiteral("Valor"), pnlExame), 0, 4);
    ge->addWidget(edtEXACODIGO, 1, 0);
    ge->addWidget(btnPesqExame, 1, 1);
    ge->addWidget(edtEXACBHPM, 1, 2);
    ge->addWidget(edtEXANOMECOMERCIAL, 1, 3);
    ge->addWidget(edtEXAVALOR, 1, 4);
    ge->setColumnStretch(3, 1);
    edtEXACODIGO->setMaximumWidth(80);
    edtEXACBHPM->setMaximumWidth(100);
    edtEXAVALOR->setMaximumWidth(110);

    chkEXAAUTORIZA
        = Campos().Marca("chkEXAAUTORIZA", QStringLiteral("Autoriza Realização"), CamposExame::EXAAUTORIZA.data());
    // The captions and the stored keys are paired by position, and fixo() reads the position, so
    // both lists must change together.
    rgTipoDesc = Campos().Opcoes("rgTipoDesc", QStringLiteral("Tipo"),
        {QStringLiteral("Valor tabelado"), QStringLiteral("Valor fixo")}, {kExameTabelado, kExameFixo},
        CamposExame::TIPODESC.data());
    rgTipoDesc->SetColumns(2);
    rgTipoDesc->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(rgTipoDesc, &qv::ui::TRadioGroup::OnClick, this, [this] { Protegido([this] { rgTipoDescClick(); }); });

    // The client values and discounts, a row per kind.
    auto* pnlValores = new QWidget(Panel2);
    pnlValores->setObjectName(QStringLiteral("pnlValores"));
    auto* gv = new QGridLayout(pnlValores);
    gv->setContentsMargins(0, 4, 0, 0);
    btnLiberaDesconto = BotaoPadrao(pnlValores, "btnLiberaDesconto", QStringLiteral("Liberar Desconto"), 1);
    btnLiberaDesconto->setToolTip(QStringLiteral("Liberar Desconto Admissional"));
    LigaBotao(btnLiberaDesconto, this, &TfrmEmpExameManut::btnLiberaDescontoClick);
    gv->addWidget(new QLabel(QStringLiteral("Valor Cliente"), pnlValores), 0, 1);
    gv->addWidget(btnLiberaDesconto, 0, 2, 1, 2, Qt::AlignRight);
    for (int t = 0; t < NumTipos; ++t) {
        // Grid row 0 holds the heading and the unlock button.
        const int linha = t + 1;
        auto* nome = new QLabel(NomeTipo(t), pnlValores);
        // The object name comes from the table-price field and stays the same when ligaValores
        // later binds the box to the fixed value.
        edtValor[t]
            = Campos().Liga<qv::ui::TDBCalcEdit>(("edt" + kCamposExame[t].valor.toString()).toLatin1().constData(),
                kCamposExame[t].valor.data(), pnlValores);
        edtValor[t]->setDecimals(2);
        edtValor[t]->setRange(0, 1e12);
        lblDesconto[t] = new QLabel(QStringLiteral("<u>Desconto</u>"), pnlValores);
        lblDesconto[t]->setObjectName(QStringLiteral("lbl") + kCamposExame[t].desconto.toString());
        lblDesconto[t]->setCursor(Qt::PointingHandCursor);
        lblDesconto[t]->setToolTip(QStringLiteral("Liberar Desconto ") + NomeTipo(t));
        lblDesconto[t]->installEventFilter(this);
        edtDesconto[t]
            = Campos().Liga<qv::ui::TDBCalcEdit>(("edt" + kCamposExame[t].desconto.toString()).toLatin1().constData(),
                kCamposExame[t].desconto.data(), pnlValores);
        edtDesconto[t]->setDecimals(4);
        // At most 100, so a typed discount cannot bring the client value below zero. The negative
        // side leaves room for prices above the table value.
        edtDesconto[t]->setRange(-1000, 100);
        gv->addWidget(nome, linha, 0);
        gv->addWidget(edtValor[t], linha, 1);
        gv->addWidget(lblDesconto[t], linha, 2, Qt::AlignRight);
        gv->addWidget(edtDesconto[t], linha, 3);
        // Entering a box records which side the user is about to type in; valorDigitado and
        // descontoDigitado each ignore changes made while the other side is recorded.
        connect(edtValor[t], &qv::ui::TCalcEdit::OnEnter, this, [this] { iTipoEdicao = 1; });
        connect(edtDesconto[t], &qv::ui::TCalcEdit::OnEnter, this, [this] { iTipoEdicao = 2; });
        // valueChanged also fires when the bound field changes the box, not just on typing, hence
        // the checks at the top of both handlers.
        connect(edtValor[t], &QDoubleSpinBox::valueChanged, this, [this, t] { valorDigitado(t); });
        connect(edtDesconto[t], &QDoubleSpinBox::valueChanged, this, [this, t] { descontoDigitado(t); });
    }
    gv->setColumnStretch(1, 1);
    gv->setColumnStretch(3, 1);

    Campos()
        .Linha(QString(), pnlExame)
        .Linha(QString(), Campos().Lado({chkEXAAUTORIZA, rgTipoDesc}))
        .Linha(QString(), pnlValores);
}

bool TfrmEmpExameManut::fixo() const
{
    return rgTipoDesc->ItemIndex() == 1;
}

// One box per kind serves both prices: its field is swapped instead of a second box being shown.
// With no option chosen the binding stays as it was.
void TfrmEmpExameManut::ligaValores()
{
    if (rgTipoDesc->ItemIndex() < 0)
        return;
    for (int t = 0; t < NumTipos; ++t)
        edtValor[t]->SetDataField(fixo() ? kCamposExame[t].fixo : kCamposExame[t].valor);
}

// Switches all kinds and the price option together, so the dialog is either wholly locked or
// wholly open for prices.
void TfrmEmpExameManut::habilitaEdicao(bool sim)
{
    for (int t = 0; t < NumTipos; ++t) {
        edtValor[t]->setEnabled(sim);
        edtDesconto[t]->setEnabled(sim);
    }
    rgTipoDesc->setEnabled(sim);
}

// The lock is set again on each show, so an unlock does not carry over to the next one.
// ligaValores runs here because the row may already hold fixed values.
void TfrmEmpExameManut::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    iTipoEdicao = 0;
    ligaValores();
    habilitaEdicao(false);
}

// A QLabel has no click signal, so the "Desconto" labels are watched here. The release of the left
// button starts the unlock of that label's kind and is consumed; other events go on to the base
// class.
bool TfrmEmpExameManut::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        for (int t = 0; t < NumTipos; ++t)
            if (o == lblDesconto[t]) {
                Protegido([this, t] { LiberaDesconto(t, NomeTipo(t)); });
                return true;
            }
    return TfrmPadraoFilho::eventFilter(o, e);
}

// Choosing fixed values empties the six discounts, since they relate to the table value. Going
// back to the table price only swaps the bound fields; the cleared discounts are not restored.
void TfrmEmpExameManut::rgTipoDescClick()
{
    ligaValores();
    if (!fixo())
        return;
    const auto ex = linhaExame();
    if (!qv::data::Editando(ex))
        ex->Edit();
    for (const CamposTipoExame& c : kCamposExame)
        ex->FieldByName(c.desconto)->SetValue(QVariant());
}

void TfrmEmpExameManut::descontoDigitado(int tipo)
{
    // Lets through only what the user types in this box. With fixed values the box beside it shows
    // another field, so nothing is derived.
    if (iTipoEdicao != 2 || !edtDesconto[tipo]->hasFocus() || fixo())
        return;
    const auto ex = linhaExame();
    if (!qv::data::Editando(ex))
        return;
    const Decimal tabela = ex.EXAVALOR()->AsDecimal();
    const Decimal desconto = decimalDaCaixa(edtDesconto[tipo]->value(), 4);
    // This write changes the value box, whose handler returns because iTipoEdicao is 2. Without
    // that stop the typed discount would be overwritten from the rounded value: 33.3333 on 10.00
    // gives 6.67, which would turn back into 33.3000.
    ex->FieldByName(kCamposExame[tipo].valor)->SetAsDecimal(ValorComDesconto(tabela, desconto));
}

void TfrmEmpExameManut::valorDigitado(int tipo)
{
    if (iTipoEdicao != 1 || !edtValor[tipo]->hasFocus() || fixo())
        return;
    const auto ex = linhaExame();
    if (!qv::data::Editando(ex))
        return;
    Decimal desconto;
    // Without a table value above zero there is no percentage to compute, and the discount field
    // keeps its content.
    if (!DescontoDoValor(ex.EXAVALOR()->AsDecimal(), decimalDaCaixa(edtValor[tipo]->value(), 2), desconto))
        return;
    ex->FieldByName(kCamposExame[tipo].desconto)->SetAsDecimal(desconto);
}

void TfrmEmpExameManut::btnPesqExameClick()
{
    const QString classe = QStringLiteral("TfrmExamePesquisa");
    // The search screen is created by class name, so this dialog does not depend on its header; a
    // null result means the class could not be created and is reported to the user.
    std::unique_ptr<QDialog> pesquisa = qv::core::CriaTela(classe, this);
    if (!pesquisa) {
        MsgInformacao(qv::core::RecursoIndisponivel(classe));
        return;
    }
    auto* f = qobject_cast<qv::ui::TForm*>(pesquisa.get());
    const int r = f ? f->ShowModal() : pesquisa->exec();
    const auto lista = nomesConsulta::cdsExame::De(dmArqConsulta);
    // The choice is read from the current row of the search's data set after the dialog ends, so
    // an accepted search with an empty list counts as no choice.
    if (r != qv::ui::mrOk || !qv::data::TemLinhas(lista))
        return;
    const auto ex = linhaExame();
    if (!qv::data::Editando(ex))
        ex->Edit();
    ex.EXACODIGO()->SetValue(lista.EXACODIGO()->Value());
    ex.EXACBHPM()->SetValue(lista.EXACBHPM()->Value());
    ex.EXANOMECOMERCIAL()->SetValue(lista.EXANOMECOMERCIAL()->Value());
    ex.EXAVALOR()->SetValue(lista.EXAVALOR()->Value());
    // All six client values start at the table value, and later edits move them away from it. The
    // fixed values are not touched.
    for (const CamposTipoExame& c : kCamposExame)
        ex->FieldByName(c.valor)->SetValue(lista.EXAVALOR()->Value());
}

void TfrmEmpExameManut::btnLiberaDescontoClick()
{
    LiberaDesconto(Geral, QStringLiteral("Exames da Empresa"));
}

// Asks for a master user, builds a movement row for the reason, reports it to the server and then
// opens the boxes. Leaving at any earlier step keeps the dialog locked. tipo and nome serve the
// check and the log title; the unlock itself covers every kind.
void TfrmEmpExameManut::LiberaDesconto(int tipo, const QString& nome)
{
    qv::contratos::administracao::AutenticaUsuarioMaster mestre;
    if (!qv::contratos::Chama(mestre))
        return;
    // Already open. One kind is enough to test, because habilitaEdicao switches them all together.
    if (edtValor[tipo]->isEnabled() || edtDesconto[tipo]->isEnabled())
        return;
    const auto ex = linhaExame();
    const int empresa = ex.EMPCODIGO()->AsInteger();
    // Read after the authentication. The movement is logged under the master user, while the query
    // parameter below carries the session's own user.
    const int usuarioMestre = Sessao.MestreCodigo.toInt();
    const auto mov = nomesGeral::cdsMovimentacao::De(dmArqCadastroGeral);
    // Closed first so that Open runs again with the parameters set below.
    mov->Close();
    mov.Params().EMPCODIGO().SetValue(empresa);
    mov.Params().USUCODIGO().SetValue(Sessao.UsuCodigo);
    mov->Open();
    // However the reason ends, no movement row stays pending.
    const auto descarta = qScopeGuard([mov] {
        if (qv::data::Editando(mov))
            mov->Cancel();
        if (mov->Active() && mov->ChangeCount() > 0)
            mov->CancelUpdates();
    });
    const QString descricao = QStringLiteral("Desconto dado pelo Usuário ") + Sessao.MestreNome
        + QStringLiteral(" no Exame ") + ex.EXANOMECOMERCIAL()->AsString();
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    mov->Append();
    mov.MOVCODIGO()->SetValue(0);
    mov.EMPCODIGO()->SetValue(empresa);
    mov.EMPRAZAOSOCIAL()->SetValue(nomesEmpresa::cdsEmpresa(dmArqAdmCadEmpresa->cdsEmpresa).EMPRAZAOSOCIAL()->Value());
    mov.USUCODIGO()->SetValue(usuarioMestre);
    // The time comes from the server, not from the workstation's clock.
    mov.MOVDATE()->SetValue(proxy.AcertaDataHora());
    mov.MOVDESCRICAO()->SetValue(descricao);
    mov.MOVTITULO()->SetValue(QStringLiteral("Desconto em ") + nome);
    qv::contratos::administracao::EmpMovMotivo motivo;
    // Preset to false so that a reason dialog that ends without confirming counts as a refusal.
    motivo.bMotivo = false;
    if (!qv::contratos::Chama(motivo) || !motivo.bMotivo)
        return;
    // The unlock is told to the server once its reason is stored, with it.
    proxy.Movimentacao(empresa, usuarioMestre, descricao, mov.MOVMOTIVO()->AsString(), mov.ASSINA()->AsString());
    habilitaEdicao(true);
}

bool TfrmEmpExameManut::Valida()
{
    // The name box is read-only and filled by the search, so an empty name means no exam was
    // chosen; the focus goes to the search button because the code box accepts none.
    if (Texto(CamposExame::EXANOMECOMERCIAL).isEmpty())
        return Falha(QStringLiteral("Exame Inválido!"), btnPesqExame);
    return true;
}

bool TfrmEmpExameManut::AntesDeAplicar()
{
    // With fixed values the client values are the fixed ones: the billing reads them.
    if (!fixo())
        return true;
    const auto ex = linhaExame();
    if (!qv::data::Editando(ex))
        ex->Edit();
    // A fixed value of 45.00 replaces whatever client value the kind had, and an empty fixed value
    // empties it too.
    for (const CamposTipoExame& c : kCamposExame)
        ex->FieldByName(c.valor)->SetValue(ex->FieldByName(c.fixo)->Value());
    return true;
}

void TfrmEmpExameManut::DepoisDeAplicar(bool)
{
    // Reloads the rows after a new and an edited exam alike, so the list behind the dialog shows
    // what the server holds.
    dmArqAdmCadEmpresa->cdsEmpExame->Refresh();
}

#include "moc_empexamemanut.cpp"
