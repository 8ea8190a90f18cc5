#include "registry/cliente/contatos.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/cliente/abaslista.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using namespace qv::registry::cliente;

namespace {

// The commercial module's data source of the pre-client's contacts, when that
// module exists in this version.
TDataSource* fontePreCliente()
{
    for (TModuloDados* m : ModulosDadosCriados())
        if (m->objectName() == QLatin1String("dmArqComercial")
            && m->AchaDataSet(QStringLiteral("cdsCadClienteContato")))
            return m->DataSource(QStringLiteral("dsCadClienteContato"));
    return nullptr;
}

TClientDataSet* cloneContatos()
{
    for (TModuloDados* m : ModulosDadosCriados())
        if (m->objectName() == QLatin1String("dmArqComercial"))
            return m->AchaDataSet(QStringLiteral("cdsCloneContato"));
    return nullptr;
}

} // namespace

// --- the dialog ---------------------------------------------------------------------

TfrmClienteContatoCadastro::TfrmClienteContatoCadastro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmClienteContatoCadastro"));
    SetCaption(QStringLiteral("Contatos - Cadastro"));
    resize(560, 330);
    auto* lay = new QVBoxLayout(this);
    auto* campos = new QWidget(this);
    auto* g = new QGridLayout(campos);
    g->setContentsMargins(0, 0, 0, 0);
    auto rotulo = [&](const QString& texto, int linha, int coluna, int ocupa = 1) {
        auto* l = new QLabel(texto, campos);
        g->addWidget(l, linha, coluna, 1, ocupa);
    };
    auto edit = [&](const char* nome, int linha, int coluna, int ocupa) {
        auto* e = new qv::ui::TDBEdit(campos);
        e->setObjectName(QLatin1String(nome));
        g->addWidget(e, linha, coluna, 1, ocupa);
        return e;
    };
    rotulo(QStringLiteral("Nome"), 0, 0, 4);
    edtConNome = edit("edtConNome", 1, 0, 4);
    rotulo(QStringLiteral("Cargo"), 2, 0, 2);
    rotulo(QStringLiteral("Departamento"), 2, 2, 2);
    edtConCargo = edit("edtConCargo", 3, 0, 2);
    edtConDepartamento = edit("edtConDepartamento", 3, 2, 2);
    rotulo(QStringLiteral("Tipo"), 4, 0);
    rotulo(QStringLiteral("DDD"), 4, 1);
    rotulo(QStringLiteral("Telefone"), 4, 2);
    rotulo(QStringLiteral("Email"), 4, 3);
    cbxConTipoTel = new qv::ui::TDBLookupComboBox(campos);
    cbxConTipoTel->setObjectName(QStringLiteral("cbxConTipoTel"));
    g->addWidget(cbxConTipoTel, 5, 0);
    edtConDDD = edit("edtConDDD", 5, 1, 1);
    edtTelefone = edit("edtTelefone", 5, 2, 1);
    edtConEmail = edit("edtConEmail", 5, 3, 1);
    qv::ui::SetTag(edtConEmail, 1); // the address stays as typed
    rotulo(QStringLiteral("Observação"), 6, 0, 4);
    mmObsContato = new qv::ui::TDBMemo(campos);
    mmObsContato->setObjectName(QStringLiteral("mmObsContato"));
    g->addWidget(mmObsContato, 7, 0, 1, 4);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 2);
    g->setColumnStretch(3, 3);
    lay->addWidget(campos, 1);
    auto* pnl = PainelPadrao(this, "pnlBotoes");
    auto* lb = new QHBoxLayout(pnl);
    lb->setContentsMargins(0, 6, 0, 0);
    lb->addStretch(1);
    btnGravar = Botao(pnl, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmClienteContatoCadastro::btnGravarClick,
        QColor(0x2E, 0x7D, 0x32));
    btnCancelar
        = Botao(pnl, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmClienteContatoCadastro::btnCancelarClick);
    lb->addWidget(btnGravar);
    lb->addWidget(btnCancelar);
    lay->addWidget(pnl);

    dsTipoTelefone_ = new TDataSource(dmArqConsulta->DataSet(QStringLiteral("cdsTipoTelefone")), this);
    cbxConTipoTel->SetListSource(dsTipoTelefone_);
    cbxConTipoTel->SetKeyField(QStringLiteral("TELDESCRICAO"));
    cbxConTipoTel->SetListField(QStringLiteral("TELDESCRICAO"));
    SetPreCliente(false);
}

TfrmClienteContatoCadastro::~TfrmClienteContatoCadastro() = default;

void TfrmClienteContatoCadastro::vincula(TDataSource* fonte, const char* prefixo)
{
    const QString p = QLatin1String(prefixo);
    const struct {
        QObject* controle;
        const char* campo;
    } ligacoes[] = {
        {edtConNome, "NOME"},
        {edtConCargo, "CARGO"},
        {edtConDepartamento, "DEPARTAMENTO"},
        {cbxConTipoTel, "TIPOTELEFONE"},
        {edtConDDD, "DDD"},
        {edtTelefone, "TELEFONE"},
        {edtConEmail, "EMAIL"},
        {mmObsContato, "OBSERVACAO"},
    };
    for (const auto& l : ligacoes) {
        const QString campo = p + QLatin1String(l.campo);
        if (auto* e = qobject_cast<qv::ui::TDBEdit*>(l.controle)) {
            e->SetDataSource(fonte);
            e->SetDataField(campo);
        } else if (auto* m = qobject_cast<qv::ui::TDBMemo*>(l.controle)) {
            m->SetDataSource(fonte);
            m->SetDataField(campo);
        } else if (auto* c = qobject_cast<qv::ui::TDBLookupComboBox*>(l.controle)) {
            c->SetDataSource(fonte);
            c->SetDataField(campo);
        }
    }
}

void TfrmClienteContatoCadastro::SetPreCliente(bool preCliente)
{
    FPreCliente = preCliente;
    if (preCliente)
        vincula(fontePreCliente(), "CEC");
    else
        vincula(dmArqAdmCadEmpresa->dsEmpContato, "CTO");
}

TClientDataSet* TfrmClienteContatoCadastro::Contatos() const
{
    if (!FPreCliente)
        return dmArqAdmCadEmpresa->cdsEmpContato;
    TDataSource* f = fontePreCliente();
    return f ? f->DataSet() : nullptr;
}

void TfrmClienteContatoCadastro::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    bAutorizado = false;
    edtConNome->setFocus(Qt::OtherFocusReason);
    TClientDataSet* tipos = dmArqConsulta->DataSet(QStringLiteral("cdsTipoTelefone"));
    if (!tipos->Active())
        tipos->Open();
}

void TfrmClienteContatoCadastro::done(int r)
{
    if (!bAutorizado)
        return; // Esc and the close box wait for "Gravar" or "Cancelar"
    TfrmPadrao::done(r);
}

void TfrmClienteContatoCadastro::btnGravarClick(QObject*)
{
    NormalizaEdits();
    if (edtConNome->text().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Nome de Contato inválido!"));
        edtConNome->setFocus(Qt::OtherFocusReason);
        return;
    }
    TClientDataSet* ds = Contatos();
    if (FPreCliente && ds && ds->State() == DataSetState::Insert) {
        if (TClientDataSet* clone = cloneContatos(); clone && clone->Active()) {
            clone->SetIndexFieldNames(QStringLiteral("CECNOME"));
            const QString nome = edtConNome->text().trimmed();
            bool existe = false;
            for (clone->First(); !clone->Eof() && !existe; clone->Next())
                existe = clone->FieldByName(QStringLiteral("CECNOME"))
                             ->AsString()
                             .trimmed()
                             .compare(nome, Qt::CaseInsensitive)
                    == 0;
            if (existe) {
                MensagemErro(QStringLiteral("Já existe um contato com o nome informado!"), QStringLiteral("Atenção"));
                edtConNome->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    bAutorizado = true;
    SetModalResult(qv::ui::mrOk);
}

void TfrmClienteContatoCadastro::btnCancelarClick(QObject*)
{
    if (TClientDataSet* ds = Contatos(); Editando(ds))
        ds->Cancel();
    bAutorizado = true;
    SetModalResult(qv::ui::mrCancel);
}

void CadastraContato(bool preCliente)
{
    // The wait cursors are scoped to their own operations: nothing to reset here.
    auto frm = std::make_unique<TfrmClienteContatoCadastro>(nullptr);
    frm->SetPreCliente(preCliente);
    TClientDataSet* ds = frm->Contatos();
    if (!ds) {
        frm.reset();
        MsgInformacao(qv::core::RecursoIndisponivel(QStringLiteral("dmArqComercial.cdsCadClienteContato")));
        return;
    }
    if (frm->ShowModal() == qv::ui::mrOk && Editando(ds))
        ds->Post();
}

// --- the tab --------------------------------------------------------------------------

TClienteContatos::TClienteContatos(TContextoCliente* form, qv::ui::TTabSheet* tsContatos)
    : QObject(form->Dono()), form_(form)
{
    setObjectName(QStringLiteral("abaContatos"));
    TAbaLista aba = MontaAbaLista(tsContatos, "grdContatos", dmArqAdmCadEmpresa->dsEmpContato);
    grdContatos = aba.grade;
    grdContatos->AddColumn(QStringLiteral("CTONOME"), QStringLiteral("Nome"), 220);
    grdContatos->AddColumn(QStringLiteral("CTOCARGO"), QStringLiteral("Cargo"), 160);
    grdContatos->AddColumn(QStringLiteral("CTOTIPOTELEFONE"), QStringLiteral("Tipo"), 100);
    grdContatos->AddColumn(QStringLiteral("CTOTELEFONE"), QStringLiteral("Telefone"), 110);
    grdContatos->AddColumn(QStringLiteral("CTOEMAIL"), QStringLiteral("Email"), 260);
    btnIncContato = TfrmPadrao::BotaoPadrao(aba.pnlBotoes, "btnIncContato", QStringLiteral("Novo"), 3001001);
    btnAltContato = TfrmPadrao::BotaoPadrao(aba.pnlBotoes, "btnAltContato", QStringLiteral("Editar"), 3001001);
    btnExcContato = TfrmPadrao::BotaoPadrao(aba.pnlBotoes, "btnExcContato", QStringLiteral("Excluir"), 3001001);
    btnIncContato->setIcon(TfrmPadrao::imgPadrao16(0));
    btnAltContato->setIcon(TfrmPadrao::imgPadrao16(2));
    btnExcContato->setIcon(TfrmPadrao::imgPadrao16(3));
    for (auto* b : {btnIncContato, btnAltContato, btnExcContato})
        aba.botoes->addWidget(b);
    TfrmPadrao::LigaBotao(btnIncContato, this, &TClienteContatos::btnIncContatoClick);
    TfrmPadrao::LigaBotao(btnAltContato, this, &TClienteContatos::btnAltContatoClick);
    TfrmPadrao::LigaBotao(btnExcContato, this, &TClienteContatos::btnExcContatoClick);
    connect(grdContatos, &qv::ui::TDBGrid::OnDblClick, this, [this] {
        if (btnAltContato->isEnabled())
            TfrmPadrao::Protegido([this] { btnAltContatoClick(btnAltContato); });
    });
    AoMostrar(form, tsContatos, &aba, [] {});
}

void TClienteContatos::btnIncContatoClick(QObject*)
{
    if (!form_->EmpresaGravada())
        return;
    TClientDataSet* empresa = dmArqAdmCadEmpresa->cdsEmpresa;
    if (Editando(empresa) || empresa->ChangeCount() > 0) {
        if (Editando(empresa))
            empresa->Post();
        empresa->ApplyUpdates(0);
    }
    TClientDataSet* contatos = dmArqAdmCadEmpresa->cdsEmpContato;
    contatos->Insert();
    contatos->FieldByName(QStringLiteral("EMPCODIGO"))->SetAsInteger(CodigoEmpresa());
    CadastraContato(false);
}

void TClienteContatos::btnAltContatoClick(QObject*)
{
    TClientDataSet* c = dmArqAdmCadEmpresa->cdsEmpContato;
    if (!TemLinhas(c)) {
        MsgInformacao(QStringLiteral("Sem registro para Editar!"));
        return;
    }
    c->Edit();
    CadastraContato(false);
}

void TClienteContatos::btnExcContatoClick(QObject*)
{
    TClientDataSet* c = dmArqAdmCadEmpresa->cdsEmpContato;
    if (!TemLinhas(c)) {
        MsgInformacao(QStringLiteral("Não existem contatos para excluir!"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirma a Exclusão do Contato?")))
        return;
    c->Delete();
    TClientDataSet* empresa = dmArqAdmCadEmpresa->cdsEmpresa;
    if (Editando(empresa))
        empresa->Post();
    empresa->ApplyUpdates(0);
}

#include "moc_contatos.cpp"
