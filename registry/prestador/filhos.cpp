/*
 * Builds the edit dialogs for a provider's child rows and the list for picking a núcleo. Each edit
 * dialog's constructor describes its fields through Campos, has Monta build them and then fetches
 * the controls it needs later. Pick handlers run a search and write the choice into the row under
 * edit, while Valida hands Confere the conditions that refuse the row, each with its message and a
 * control. The service dialog has one more step, AntesDeAplicar, which numbers hand-named
 * services.
 */
#include "registry/prestador/filhos.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqMain.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/prestador/consultacnpj.h"
#include "registry/profissional/comum.h"
#include "registry/profissional/pesquisas.h"
#include "registry/profissional/tipoprofissional.h"

#include <QHBoxLayout>

using namespace qv::ui;
using qv::data::TClientDataSet;
using namespace qv::registry;
namespace consultaDialogos = catalogo::ArqConsulta;
namespace cadastroDialogos = catalogo::ArqCadastroGeral;

namespace {

// The datasets come from the global registry data module, so a dialog works on the very row its
// caller appended or put into edit, and on no copy of it.
TClientDataSet* cadastroDialogo(const char* nome)
{
    return dmArqCadastroGeral->DataSet(QString::fromLatin1(nome));
}

// A masked hour edit can still hold its colon when nothing was typed, so emptiness is judged by
// digits: ":" counts as empty, "08:00" does not.
bool semDigitos(const QString& texto)
{
    return SomenteNumeros(texto).isEmpty();
}

// A read-only edit of a field of the dialog's row with its pick button beside it.
QWidget* comPesquisa(
    TfrmPadraoFilho* dlg, QLatin1String campo, TcxButton*& botao, const char* nomeBotao, TDBEdit** edit = nullptr)
{
    // The holder is a child of Panel2, and the edit and button are children of the holder, so Qt's
    // parent chain frees them. The caller places the holder in its layout with Widget.
    auto* w = new QWidget(dlg->Panel2);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* e = new TDBEdit(w);
    e->setObjectName(QStringLiteral("edt") + campo);
    e->SetDataSource(dlg->dsLinha);
    e->SetDataField(campo);
    // Not typed by hand: the pick handlers write a code and its name together, and typing one
    // alone would let them disagree.
    e->setReadOnly(true);
    l->addWidget(e, 1);
    botao = new TcxButton(w);
    botao->setObjectName(QString::fromLatin1(nomeBotao));
    botao->setText(QStringLiteral("..."));
    botao->setFixedWidth(32); // a pick button, not a command
    qv::ui::SetTag(botao, 1);
    l->addWidget(botao);
    // Optional result; the registration dialog asks for it because its Valida reads the code from
    // this edit.
    if (edit)
        *edit = e;
    return w;
}

// The dialog's object name, caption and size.
void apresenta(QWidget* dlg, const char* nome, const QString& titulo, int largura, int altura)
{
    dlg->setObjectName(QString::fromLatin1(nome));
    dlg->setWindowTitle(titulo);
    dlg->resize(largura, altura);
}

} // namespace

// --- registration -----------------------------------------------------------------------

TfrmProfissionalRegCadastro::TfrmProfissionalRegCadastro(QWidget* parent)
    : TfrmPadraoFilho(parent, cadastroDialogo("cdsProRegistro"), cadastroDialogo("cdsProfissional"), Aviso::Erro)
{
    using C = cadastroDialogos::cdsProRegistro::Campo;
    apresenta(this, "frmProfissionalRegCadastro", QStringLiteral("Cadastro - Registro de Profissional"), 520, 240);
    // Has to come before the layout, which places the finished widget. The call also fills
    // btnPesqTipo and edtTppCodigo, which LigaBotao and Valida use.
    QWidget* codigo = comPesquisa(this, C::TPPCODIGO, btnPesqTipo, "btnPesqTipo", &edtTppCodigo);
    // The list of states starts with an empty entry, so a registration can go back to having no
    // state.
    Campos(3)
        .Widget(QStringLiteral("Código"), codigo)
        .Campo({C::TPPDESCRICAO, QStringLiteral("Descrição"), 40}, 2)
        .Quebra()
        .Campo({C::PRRORGAO, QStringLiteral("Orgão"), 15})
        .Campo({C::PRRNUMERO, QStringLiteral("Número"), 15})
        .Campo({C::PRRESTADO, QStringLiteral("Estado"), 4, {}, TipoCampo::Lista,
            QStringList{QString()} + UnidadesFederacao()});
    Campos().Monta();
    // The description belongs to the picked type: it is shown here but changes through
    // btnPesqTipoClick, together with the code.
    if (auto* d = Campos().Controle<TDBEdit>(C::TPPDESCRICAO))
        d->setReadOnly(true);
    if (auto* uf = Campos().Controle<TDBComboBox>(C::PRRESTADO))
        uf->SetStyleList(true);
    TfrmPadrao::LigaBotao(btnPesqTipo, this, &TfrmProfissionalRegCadastro::btnPesqTipoClick);
}

// Copies the type chosen in the search into the registration. A cancelled search, or one that
// leaves no row, changes nothing.
void TfrmProfissionalRegCadastro::btnPesqTipoClick()
{
    TfrmTipoProfissionalPesquisa pesquisa(this);
    if (pesquisa.ShowModal() != mrOk)
        return;
    // The search hands over its choice as the current row of this shared dataset, so it is read
    // right after the dialog closes.
    const auto tipos = consultaDialogos::cdsTipoProfissional::De(dmArqConsulta);
    if (!tipos->Active() || tipos->IsEmpty())
        return;
    // Fields can be written only while the row is being edited or inserted, so a row that is
    // merely shown is put into edit first.
    if (!EmEdicao(Linha()))
        Linha()->Edit();
    cadastroDialogos::cdsProRegistro(Linha()).TPPCODIGO()->SetAsInteger(tipos.TPPCODIGO()->AsInteger());
    cadastroDialogos::cdsProRegistro(Linha()).TPPDESCRICAO()->SetAsString(tipos.TPPDESCRICAO()->AsString());
}

// Judges the code by the text on screen. That edit is read-only, so the refusal is tied to the
// pick button, the one control here that can fill it.
bool TfrmProfissionalRegCadastro::Valida()
{
    return Confere({{edtTppCodigo->text().trimmed().isEmpty(), QStringLiteral("Digite um Código!"), btnPesqTipo}});
}

// --- service ----------------------------------------------------------------------------

TfrmProfissionalServicoCadastro::TfrmProfissionalServicoCadastro(QWidget* parent)
    : TfrmPadraoFilho(parent, cadastroDialogo("cdsProServico"), cadastroDialogo("cdsProfissional"), Aviso::Informacao)
{
    using C = cadastroDialogos::cdsProServico::Campo;
    apresenta(this, "frmProfissionalServicoCadastro", QStringLiteral("Manutenção - Serviço de Profissional"), 560, 280);
    rgSerTipo = new TDBRadioGroup(QStringLiteral("Tipo de Serviço"), Panel2);
    rgSerTipo->setObjectName(QStringLiteral("rgSerTipo"));
    rgSerTipo->SetItems({QStringLiteral("Exames"), QStringLiteral("Outros Serviço")});
    // Values pair with the captions by position: index 0, "Exames", is stored as "1" and index 1
    // as "2". The handlers test ItemIndex while AntesDeAplicar compares the stored 2 of other
    // rows, so a change of order or value must be made in both places.
    rgSerTipo->SetValues({QStringLiteral("1"), QStringLiteral("2")});
    rgSerTipo->SetColumns(2);
    rgSerTipo->SetDataSource(dsLinha);
    rgSerTipo->SetDataField(C::SERTIPO);
    QWidget* cod = comPesquisa(this, C::SERCODIGO, btnPesqServico, "btnPesqServico");
    Campos(2)
        .Widget(QString(), rgSerTipo, 2)
        .Quebra()
        .Widget(QStringLiteral("Código"), cod)
        .Campo({C::SERSERVICO, QStringLiteral("Serviço"), 60})
        .Quebra()
        .Campo({C::SERVALOR, QStringLiteral("Valor à Pagar"), 14, {}, TipoCampo::Texto})
        .Campo({C::SERVALORCLIENTE, QStringLiteral("Valor à Cobrar no Portal"), 14, {}, TipoCampo::Texto});
    Campos().Monta();
    edtSerServico = Campos().Controle<TDBEdit>(C::SERSERVICO);
    edtSerValor = Campos().Controle<TDBEdit>(C::SERVALOR);
    // Locked at first, as for an exam; rgSerTipoChange opens it when the second kind is chosen.
    edtSerServico->setReadOnly(true);
    // Connected after edtSerServico is set, because the handler uses that pointer without testing
    // it.
    connect(rgSerTipo, &TRadioGroup::OnClick, this, [this] { Protegido([this] { rgSerTipoChange(); }); });
    TfrmPadrao::LigaBotao(btnPesqServico, this, &TfrmProfissionalServicoCadastro::btnPesqServicoClick);
}

// Fits the dialog to the chosen kind of service. On a row being inserted it also drops the code
// and name, since an exam's code must not stay on a service named by hand, nor the other way
// round.
void TfrmProfissionalServicoCadastro::rgSerTipoChange()
{
    const cadastroDialogos::cdsProServico ds(Linha());
    const bool outros = rgSerTipo->ItemIndex() == 1;
    // Other services are named by hand (there is no list of them to pick from).
    edtSerServico->setReadOnly(!outros);
    // A row that already exists keeps its code and name; for it only the lock on the name changes.
    if (ds->State() != qv::data::DataSetState::Insert)
        return;
    // 0 stands for "no code yet": AntesDeAplicar numbers a service of the second kind only when it
    // finds 0 here.
    ds.SERCODIGO()->SetAsInteger(0);
    ds.SERSERVICO()->Clear();
}

void TfrmProfissionalServicoCadastro::btnPesqServicoClick()
{
    // The pick lists exams, so the button does nothing for the second kind (index 1) or while no
    // kind is chosen (index -1).
    if (rgSerTipo->ItemIndex() != 0)
        return;
    int codigo = 0;
    QString nome;
    // Without a choice the row is left as it was and is not even put into edit.
    if (!PesquisaExameServico(codigo, nome))
        return;
    const cadastroDialogos::cdsProServico ds(Linha());
    if (!EmEdicao(ds))
        ds->Edit();
    ds.SERCODIGO()->SetAsInteger(codigo);
    ds.SERSERVICO()->SetAsString(nome);
}

bool TfrmProfissionalServicoCadastro::Valida()
{
    const bool exame = rgSerTipo->ItemIndex() == 0;
    // An exam gets its name from the pick, so a missing name is tied to the button; another
    // service is typed, so it is tied to the edit. The cast gives both branches of the conditional
    // one pointer type. The value is checked for being blank, so "0" passes.
    return Confere({
        {rgSerTipo->ItemIndex() < 0, QStringLiteral("Informe um tipo de Servico!"), rgSerTipo},
        {edtSerServico->text().trimmed().isEmpty(), QStringLiteral("Serviço inválido!"),
            exame ? static_cast<QWidget*>(btnPesqServico) : edtSerServico},
        {edtSerValor->text().trimmed().isEmpty(), QStringLiteral("Valor do Serviço inválido!"), edtSerValor},
    });
}

// Gives a hand-named service its code just before the row is applied. With codes 1, 2 and 5 on
// rows of that kind, maior ends at 5 and the new service takes 6; with none it takes 1. Gaps are
// not filled. A code other than 0 is kept, so saving again after a refusal does not renumber the
// row.
bool TfrmProfissionalServicoCadastro::AntesDeAplicar()
{
    const cadastroDialogos::cdsProServico ds(Linha());
    // A service of the second kind has no code of its own: it takes the next free
    // one among the provider's other services, so that two of them never share a key.
    if (rgSerTipo->ItemIndex() == 1 && ds.SERCODIGO()->AsInteger() == 0) {
        int maior = 0;
        // The typed name is read before the other rows are visited and written back once the code
        // is set.
        const QVariant atual = ds.SERSERVICO()->Value();
        // Rows are numbered from 1, so the loop runs up to and including RecordCount.
        for (int i = 1; i <= ds->RecordCount(); ++i)
            ds->ReadRow(i, [&] {
                // Looks at the stored kind of the visited row, as the radio group tells only about
                // the row under edit. Exam codes come from another list and must not push the
                // number up.
                if (ds.SERTIPO()->AsInteger() == 2)
                    maior = std::max(maior, ds.SERCODIGO()->AsInteger());
            });
        ds.SERCODIGO()->SetAsInteger(maior + 1);
        ds.SERSERVICO()->SetValue(atual);
    }
    return true;
}

// --- billing additional -----------------------------------------------------------------

TfrmProfAdicionalManut::TfrmProfAdicionalManut(QWidget* parent)
    : TfrmPadraoFilho(parent, cadastroDialogo("cdsProFatAdicionalNuc"), cadastroDialogo("cdsProfissional"), Aviso::Erro)
{
    using C = cadastroDialogos::cdsProFatAdicionalNuc::Campo;
    apresenta(this, "frmProfAdicionalManut", QStringLiteral("Manutenção - Adicional de Faturamento"), 560, 240);
    Campos(3)
        .Campo({C::FATCODIGO, QStringLiteral("Código"), 8})
        .Campo({C::FATDATA, QStringLiteral("Data"), 12, {}, TipoCampo::Data})
        .Quebra()
        .Campo({C::FATDESCRICAO, QStringLiteral("Descrição"), 60}, 3)
        .Quebra()
        .Campo({C::FATQUANTIDADE, QStringLiteral("Quantidade"), 8, {}, TipoCampo::Texto})
        .Campo({C::FATVALOR, QStringLiteral("Valor"), 14, {}, TipoCampo::Texto});
    Campos().Monta();
    TPainelCampos& c = Campos();
    // Shown for information: nothing in this dialog assigns the code.
    c.Controle<TDBEdit>(C::FATCODIGO)->setReadOnly(true);
    // Each control is fetched by the class its field was laid out with: TipoCampo::Data gives the
    // date edit, the others a plain edit. Valida uses these pointers untested, so a field taken
    // out of the layout has to leave Valida too.
    edtFatData = c.Controle<TDBDateEdit>(C::FATDATA);
    edtFatDescricao = c.Controle<TDBEdit>(C::FATDESCRICAO);
    edtFatQuantidade = c.Controle<TDBEdit>(C::FATQUANTIDADE);
    edtFatValor = c.Controle<TDBEdit>(C::FATVALOR);
}

// The date is refused only when both the row's field and the edit are empty, so a date typed but
// not yet written to the row is enough. The other three are checked for blank text alone: a
// quantity of "0" passes.
bool TfrmProfAdicionalManut::Valida()
{
    return Confere({
        {cadastroDialogos::cdsProFatAdicionalNuc(Linha()).FATDATA()->IsNull() && edtFatData->IsBlank(),
            QStringLiteral("Data inválida!"), edtFatData},
        {edtFatDescricao->text().trimmed().isEmpty(), QStringLiteral("Descrição inváida!"), edtFatDescricao},
        {edtFatQuantidade->text().trimmed().isEmpty(), QStringLiteral("Quantidade Inválida!"), edtFatQuantidade},
        {edtFatValor->text().trimmed().isEmpty(), QStringLiteral("Valor Inválido"), edtFatValor},
    });
}

// --- attendance post ----------------------------------------------------------------------

TfrmProfissionalPostoAtendimentoManut::TfrmProfissionalPostoAtendimentoManut(QWidget* parent)
    : TfrmPadraoFilho(
        parent, cadastroDialogo("cdsProPostoAtendimentoNuc"), cadastroDialogo("cdsProfissional"), Aviso::Informacao)
{
    using C = cadastroDialogos::cdsProPostoAtendimentoNuc::Campo;
    apresenta(
        this, "frmProfissionalPostoAtendimentoManut", QStringLiteral("Manutenção - Posto de Atendimento"), 680, 320);
    // Reads one column of a lookup table into the strings of a drop-down list. A closed table is
    // opened and stays open; one already open is used as it stands, without being read again. The
    // strings are copied when the dialog is built, so a later change to the table shows in the
    // next dialog.
    auto lista = [](const char* ds, QLatin1String campo) {
        TClientDataSet* d = cadastroDialogo(ds);
        if (!d->Active())
            d->Open();
        QStringList l;
        for (int i = 1; i <= d->RecordCount(); ++i)
            d->ReadRow(i, [&] { l << d->FieldByName(campo)->AsString(); });
        return l;
    };
    // Both lista calls run while the layout is being described, so the two type tables are read
    // before Monta builds the controls. PATATIVO is kept as "1" or "0".
    Campos(4)
        .Campo({C::PATNOME, QStringLiteral("Nome"), 60, {}, TipoCampo::Texto}, 3)
        .Campo(
            {C::PATATIVO, QStringLiteral("Ativo"), 0, {}, TipoCampo::Marca, {QStringLiteral("1"), QStringLiteral("0")}})
        .Quebra()
        .Campo({C::PATTIPOTELEFONE, QStringLiteral("Tipo Telefone"), 15, {}, TipoCampo::Lista,
            lista("cdsTipoTelefone", cadastroDialogos::cdsTipoTelefone::Campo::TELDESCRICAO)})
        .Campo({C::PATDDD, QStringLiteral("DDD"), 3})
        .Campo({C::PATTELEFONE, QStringLiteral("Telefone"), 10})
        .Quebra()
        .Campo({C::PATCEP, QStringLiteral("CEP"), 9})
        .Campo({C::PATTIPOENDERECO, QStringLiteral("Tipo Endereço"), 15, {}, TipoCampo::Lista,
            lista("cdsTipoEndereco", cadastroDialogos::cdsTipoEndereco::Campo::ENDDESCRICAO)})
        .Campo({C::PATENDERECO, QStringLiteral("Endereço"), 60}, 2)
        .Quebra()
        .Campo({C::PATENDERECONUMERO, QStringLiteral("Número"), 10})
        .Campo({C::PATCOMPLEMENTO, QStringLiteral("Complemento"), 25})
        .Campo({C::PATBAIRRO, QStringLiteral("Bairro"), 25})
        .Campo({C::PATCIDADE, QStringLiteral("Cidade"), 30})
        .Quebra()
        .Campo({C::PATESTADO, QStringLiteral("Estado"), 4, {}, TipoCampo::Lista, UnidadesFederacao()});
    Campos().Monta();
    edtPatNome = Campos().Controle<TDBEdit>(C::PATNOME);
    if (auto* uf = Campos().Controle<TDBComboBox>(C::PATESTADO))
        uf->SetStyleList(true);
}

// The name may come from the row or from the edit: one typed but not yet written to the field
// counts, and blanks alone do not. It is the one field this dialog insists on.
bool TfrmProfissionalPostoAtendimentoManut::Valida()
{
    return Confere({{cadastroDialogos::cdsProPostoAtendimentoNuc(Linha()).PATNOME()->AsString().trimmed().isEmpty()
            && edtPatNome->text().trimmed().isEmpty(),
        QStringLiteral("Informe um Nome válido para o Posto de Atendimento!"), edtPatNome}});
}

// --- accredited provider ------------------------------------------------------------------

TfrmProfissionalCredenciadoManut::TfrmProfissionalCredenciadoManut(QWidget* parent)
    : TfrmPadraoFilho(
        parent, cadastroDialogo("cdsProCredenciadosNuc"), cadastroDialogo("cdsProfissional"), Aviso::Informacao)
{
    using C = cadastroDialogos::cdsProCredenciadosNuc::Campo;
    apresenta(
        this, "frmProfissionalCredenciadoManut", QStringLiteral("Manutenção - Profissional Credenciado"), 520, 200);
    // The edit shows the name, but what identifies the accredited provider is PROCREDCODIGO, which
    // has no control here and is written by the pick handler.
    QWidget* credenciado = comPesquisa(this, C::PRONOME, btnPesqCredenciado, "btnPesqCredenciado");
    Campos(2)
        .Widget(QStringLiteral("Credenciado"), credenciado, 2)
        .Quebra()
        .Campo({C::CREDCOORDERNADOR, QStringLiteral("Coordenador"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}});
    Campos().Monta();
    TfrmPadrao::LigaBotao(btnPesqCredenciado, this, &TfrmProfissionalCredenciadoManut::btnPesqCredenciadoClick);
}

void TfrmProfissionalCredenciadoManut::btnPesqCredenciadoClick()
{
    if (PesquisaProfissionais(false) != mrOk)
        return;
    // As with the type of registration, the choice is the current row of a dataset in the query
    // module, which may be closed or empty.
    const auto pesq = consultaDialogos::cdsProfissionalPesq::De(dmArqConsulta);
    if (!pesq->Active() || pesq->IsEmpty())
        return;
    const cadastroDialogos::cdsProCredenciadosNuc ds(Linha());
    if (!EmEdicao(ds))
        ds->Edit();
    // All three values come from the same search row. The code is what Valida tests, the name
    // feeds the read-only edit, and PROFANTASIA has no control in this dialog.
    ds.PROCREDCODIGO()->SetAsInteger(pesq.PROCODIGO()->AsInteger());
    ds.PRONOME()->SetAsString(pesq.PRONOME()->AsString());
    ds.PROFANTASIA()->SetAsString(pesq.PROFANTASIA()->AsString());
}

// Tests the code in the row and not the name on screen: 0 means that no provider has been picked
// yet.
bool TfrmProfissionalCredenciadoManut::Valida()
{
    return Confere({{cadastroDialogos::cdsProCredenciadosNuc(Linha()).PROCREDCODIGO()->AsInteger() == 0,
        QStringLiteral("Nenhum Profissional selecionado para Credenciamento. Verifique!"), btnPesqCredenciado}});
}

// --- availability -------------------------------------------------------------------------

TfrmProfissionalDisponibilidadeManut::TfrmProfissionalDisponibilidadeManut(QWidget* parent)
    : TfrmPadraoFilho(parent, cadastroDialogo("cdsProDisponibilidade"), nullptr, Aviso::Erro)
{
    using C = cadastroDialogos::cdsProDisponibilidade::Campo;
    // The base class gets nullptr where the other dialogs pass the provider's dataset, because
    // availability is not saved through the provider row.
    apresenta(this, "frmProfissionalDisponibilidadeManut", QStringLiteral("Disponibilidade de Prestador"), 620, 280);
    auto* dia = new TDBRadioGroup(QStringLiteral("Dia da semana"), Panel2);
    dia->setObjectName(QStringLiteral("rgDiaSemana"));
    dia->SetItems({QStringLiteral("Segunda"), QStringLiteral("Terça"), QStringLiteral("Quarta"),
        QStringLiteral("Quinta"), QStringLiteral("Sexta")});
    // Days are stored as position plus two: "Segunda" at index 0 is "2" and "Sexta" at index 4 is
    // "6". Captions and values pair by position and must be reordered together. Saturday and
    // Sunday cannot be chosen.
    dia->SetValues(
        {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
    dia->SetColumns(5);
    dia->SetDataSource(dsLinha);
    dia->SetDataField(C::PADDIASEMANA);
    // In the hour mask 9 is an optional digit, 0 a required one, and the 1 keeps the colon in the
    // stored text.
    Campos(4)
        .Widget(QString(), dia, 4)
        .Quebra()
        .Campo({C::PADHORAINICIAL, QStringLiteral("Hora Inicial"), 6, QStringLiteral("!90:00;1;_")})
        .Campo({C::PADHORAFINAL, QStringLiteral("Hora Final"), 6, QStringLiteral("!90:00;1;_")})
        .Campo({C::PADINTERVALO, QStringLiteral("Intervalo"), 6, {}, TipoCampo::Texto})
        .Campo({C::PADCAPACIDADE, QStringLiteral("Capacidade"), 6, {}, TipoCampo::Texto})
        .Quebra()
        .Campo({C::PADDESCRICAO, QStringLiteral("Descrição"), 60}, 4);
    Campos().Monta();
    TPainelCampos& c = Campos();
    edtHoraInicial = c.Controle<TDBEdit>(C::PADHORAINICIAL);
    edtHoraFinal = c.Controle<TDBEdit>(C::PADHORAFINAL);
    edtIntervalo = c.Controle<TDBEdit>(C::PADINTERVALO);
    edtCapacidade = c.Controle<TDBEdit>(C::PADCAPACIDADE);
    if (auto* d = c.Controle<TDBEdit>(C::PADDESCRICAO))
        d->setToolTip(QStringLiteral("Ex.: Manhã, Tarde"));
}

// An hour counts as filled once it has a digit. Interval and capacity are compared as numbers and
// must be at least 1, so "0" is refused and "30" passes.
bool TfrmProfissionalDisponibilidadeManut::Valida()
{
    return Confere({
        {semDigitos(edtHoraInicial->text()), QStringLiteral("Hora inicial inválida!"), edtHoraInicial},
        {semDigitos(edtHoraFinal->text()), QStringLiteral("Hora final inválida!"), edtHoraFinal},
        {TextoComoCodigo(edtIntervalo->text()) <= 0, QStringLiteral("Intervalo inválido!"), edtIntervalo},
        {TextoComoCodigo(edtCapacidade->text()) <= 0, QStringLiteral("Capacidade inválido!"), edtCapacidade},
    });
}

// --- núcleo pick --------------------------------------------------------------------------

TfrmNucleoPesquisa::TfrmNucleoPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = catalogo::ArqMain::cdsUsuNucleo::Campo;
    setObjectName(QStringLiteral("frmNucleoPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa - Núcleo de Serviços"));
    // The list offers the rows cdsUsuNucleo already holds, so the top panel is not shown.
    pnlTop->hide();
    // The grid works on the main module's own dataset: moving through the list moves that
    // dataset's current row, which is how the caller learns the choice.
    dsDados->SetDataSet(dmArqMain->cdsUsuNucleo);
    grdDados->AddColumn(C::NUCRAZAOSOCIAL, QStringLiteral("Razão Social"));
    grdDados->AddColumn(C::NUCFANTASIA, QStringLiteral("Fantasia"));
}
