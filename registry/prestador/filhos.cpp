#include "registry/prestador/filhos.h"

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

namespace {

TClientDataSet* cadastroDialogo(const char* nome)
{
    return dmArqCadastroGeral->DataSet(QString::fromLatin1(nome));
}

bool semDigitos(const QString& texto)
{
    return SomenteNumeros(texto).isEmpty();
}

} // namespace

// --- the common part ------------------------------------------------------------------

TfrmFilhoPrestador::TfrmFilhoPrestador(QWidget* parent, const char* filho, const char* aplica, const char* nome,
    const QString& titulo, int largura, int altura, Aviso aviso)
    : TfrmPadraoManut(parent), aplica_(cadastroDialogo(aplica)), aviso_(aviso)
{
    setObjectName(QString::fromLatin1(nome));
    setWindowTitle(titulo);
    resize(largura, altura);
    dsFilho = new qv::data::TDataSource(this);
    dsFilho->SetDataSet(cadastroDialogo(filho));
}

TClientDataSet* TfrmFilhoPrestador::Filho() const
{
    return dsFilho->DataSet();
}

void TfrmFilhoPrestador::gravaEFecha()
{
    NormalizaEdits();
    if (EmEdicao(Filho()))
        Filho()->Post();
    aplica_->ApplyUpdates(0);
    SetModalResult(mrOk);
}

bool TfrmFilhoPrestador::Confere(std::initializer_list<Regra> regras)
{
    for (const Regra& r : regras)
        if (r.falha) {
            falha(r.texto, r.foco);
            return false;
        }
    return true;
}

QWidget* TfrmFilhoPrestador::ComPesquisa(const char* campo, TcxButton*& botao, const char* nomeBotao, TDBEdit** edit)
{
    auto* w = new QWidget(Panel2);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* e = new TDBEdit(w);
    e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(campo));
    e->SetDataSource(dsFilho);
    e->SetDataField(QString::fromLatin1(campo));
    e->setReadOnly(true);
    l->addWidget(e, 1);
    botao = new TcxButton(w);
    botao->setObjectName(QString::fromLatin1(nomeBotao));
    botao->setText(QStringLiteral("..."));
    botao->setFixedWidth(32); // a pick button, not a command
    qv::ui::SetTag(botao, 1);
    l->addWidget(botao);
    if (edit)
        *edit = e;
    return w;
}

void TfrmFilhoPrestador::falha(const QString& texto, QWidget* foco)
{
    if (aviso_ == Aviso::Erro)
        MensagemErro(texto, QStringLiteral("Atenção"));
    else
        MsgInformacao(texto);
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
}

void TfrmFilhoPrestador::btnCancelarClick(QObject* sender)
{
    // What is pending in the tree now is the row being added or edited: the
    // provider itself was stored before the dialog opened.
    if (EmEdicao(Filho()))
        Filho()->Cancel();
    if (aplica_->Active())
        aplica_->CancelUpdates();
    TfrmPadraoManut::btnCancelarClick(sender);
}

// --- registration -----------------------------------------------------------------------

TfrmProfissionalRegCadastro::TfrmProfissionalRegCadastro(QWidget* parent)
    : TfrmFilhoPrestador(parent, "cdsProRegistro", "cdsProfissional", "frmProfissionalRegCadastro",
        QStringLiteral("Cadastro - Registro de Profissional"), 520, 240, Aviso::Erro)
{
    QWidget* codigo = ComPesquisa("TPPCODIGO", btnPesqTipo, "btnPesqTipo", &edtTppCodigo);
    Campos(dsFilho, 3)
        .Widget(QStringLiteral("Código"), codigo)
        .Campo({QStringLiteral("TPPDESCRICAO"), QStringLiteral("Descrição"), 40}, 2)
        .Quebra()
        .Campo({QStringLiteral("PRRORGAO"), QStringLiteral("Orgão"), 15})
        .Campo({QStringLiteral("PRRNUMERO"), QStringLiteral("Número"), 15})
        .Campo({QStringLiteral("PRRESTADO"), QStringLiteral("Estado"), 4, {}, TipoCampo::Lista,
            QStringList{QString()} + UnidadesFederacao()});
    Campos(dsFilho).Monta();
    if (auto* d = Campos(dsFilho).Controle<TDBEdit>(QStringLiteral("TPPDESCRICAO")))
        d->setReadOnly(true);
    if (auto* uf = Campos(dsFilho).Controle<TDBComboBox>(QStringLiteral("PRRESTADO")))
        uf->SetStyleList(true);
    connect(btnPesqTipo, &QPushButton::clicked, this, [this] { Protegido([this] { btnPesqTipoClick(); }); });
}

void TfrmProfissionalRegCadastro::btnPesqTipoClick()
{
    TfrmTipoProfissionalPesquisa pesquisa(this);
    if (pesquisa.ShowModal() != mrOk)
        return;
    TClientDataSet* tipos = dmArqConsulta->DataSet(QStringLiteral("cdsTipoProfissional"));
    if (!tipos->Active() || tipos->IsEmpty())
        return;
    if (!EmEdicao(Filho()))
        Filho()->Edit();
    Filho()
        ->FieldByName(QStringLiteral("TPPCODIGO"))
        ->SetAsInteger(tipos->FieldByName(QStringLiteral("TPPCODIGO"))->AsInteger());
    Filho()
        ->FieldByName(QStringLiteral("TPPDESCRICAO"))
        ->SetAsString(tipos->FieldByName(QStringLiteral("TPPDESCRICAO"))->AsString());
}

void TfrmProfissionalRegCadastro::btnGravarClick(QObject*)
{
    if (Confere({{edtTppCodigo->text().trimmed().isEmpty(), QStringLiteral("Digite um Código!"), btnPesqTipo}}))
        gravaEFecha();
}

// --- service ----------------------------------------------------------------------------

TfrmProfissionalServicoCadastro::TfrmProfissionalServicoCadastro(QWidget* parent)
    : TfrmFilhoPrestador(parent, "cdsProServico", "cdsProfissional", "frmProfissionalServicoCadastro",
        QStringLiteral("Manutenção - Serviço de Profissional"), 560, 280, Aviso::Informacao)
{
    rgSerTipo = new TDBRadioGroup(QStringLiteral("Tipo de Serviço"), Panel2);
    rgSerTipo->setObjectName(QStringLiteral("rgSerTipo"));
    rgSerTipo->SetItems({QStringLiteral("Exames"), QStringLiteral("Outros Serviço")});
    rgSerTipo->SetValues({QStringLiteral("1"), QStringLiteral("2")});
    rgSerTipo->SetColumns(2);
    rgSerTipo->SetDataSource(dsFilho);
    rgSerTipo->SetDataField(QStringLiteral("SERTIPO"));
    QWidget* cod = ComPesquisa("SERCODIGO", btnPesqServico, "btnPesqServico");
    Campos(dsFilho, 2)
        .Widget(QString(), rgSerTipo, 2)
        .Quebra()
        .Widget(QStringLiteral("Código"), cod)
        .Campo({QStringLiteral("SERSERVICO"), QStringLiteral("Serviço"), 60})
        .Quebra()
        .Campo({QStringLiteral("SERVALOR"), QStringLiteral("Valor à Pagar"), 14, {}, TipoCampo::Texto})
        .Campo(
            {QStringLiteral("SERVALORCLIENTE"), QStringLiteral("Valor à Cobrar no Portal"), 14, {}, TipoCampo::Texto});
    Campos(dsFilho).Monta();
    edtSerServico = Campos(dsFilho).Controle<TDBEdit>(QStringLiteral("SERSERVICO"));
    edtSerValor = Campos(dsFilho).Controle<TDBEdit>(QStringLiteral("SERVALOR"));
    edtSerServico->setReadOnly(true);
    connect(rgSerTipo, &TRadioGroup::OnClick, this, [this] { Protegido([this] { rgSerTipoChange(); }); });
    connect(btnPesqServico, &QPushButton::clicked, this, [this] { Protegido([this] { btnPesqServicoClick(); }); });
}

void TfrmProfissionalServicoCadastro::rgSerTipoChange()
{
    TClientDataSet* ds = Filho();
    const bool outros = rgSerTipo->ItemIndex() == 1;
    // Other services are named by hand (there is no list of them to pick from).
    edtSerServico->setReadOnly(!outros);
    if (ds->State() != qv::data::DataSetState::Insert)
        return;
    ds->FieldByName(QStringLiteral("SERCODIGO"))->SetAsInteger(0);
    ds->FieldByName(QStringLiteral("SERSERVICO"))->Clear();
}

void TfrmProfissionalServicoCadastro::btnPesqServicoClick()
{
    if (rgSerTipo->ItemIndex() != 0)
        return;
    int codigo = 0;
    QString nome;
    if (!PesquisaExameServico(codigo, nome))
        return;
    TClientDataSet* ds = Filho();
    if (!EmEdicao(ds))
        ds->Edit();
    ds->FieldByName(QStringLiteral("SERCODIGO"))->SetAsInteger(codigo);
    ds->FieldByName(QStringLiteral("SERSERVICO"))->SetAsString(nome);
}

void TfrmProfissionalServicoCadastro::btnGravarClick(QObject*)
{
    const bool exame = rgSerTipo->ItemIndex() == 0;
    if (!Confere({
            {rgSerTipo->ItemIndex() < 0, QStringLiteral("Informe um tipo de Servico!"), rgSerTipo},
            {edtSerServico->text().trimmed().isEmpty(), QStringLiteral("Serviço inválido!"),
                exame ? static_cast<QWidget*>(btnPesqServico) : edtSerServico},
            {edtSerValor->text().trimmed().isEmpty(), QStringLiteral("Valor do Serviço inválido!"), edtSerValor},
        }))
        return;
    TClientDataSet* ds = Filho();
    // A service of the second kind has no code of its own: it takes the next free
    // one among the provider's other services, so that two of them never share a key.
    if (rgSerTipo->ItemIndex() == 1 && ds->FieldByName(QStringLiteral("SERCODIGO"))->AsInteger() == 0) {
        int maior = 0;
        const QVariant atual = ds->FieldByName(QStringLiteral("SERSERVICO"))->Value();
        for (int i = 1; i <= ds->RecordCount(); ++i)
            ds->ReadRow(i, [&] {
                if (ds->FieldByName(QStringLiteral("SERTIPO"))->AsInteger() == 2)
                    maior = std::max(maior, ds->FieldByName(QStringLiteral("SERCODIGO"))->AsInteger());
            });
        ds->FieldByName(QStringLiteral("SERCODIGO"))->SetAsInteger(maior + 1);
        ds->FieldByName(QStringLiteral("SERSERVICO"))->SetValue(atual);
    }
    gravaEFecha();
}

// --- billing additional -----------------------------------------------------------------

TfrmProfAdicionalManut::TfrmProfAdicionalManut(QWidget* parent)
    : TfrmFilhoPrestador(parent, "cdsProFatAdicionalNuc", "cdsProfissional", "frmProfAdicionalManut",
        QStringLiteral("Manutenção - Adicional de Faturamento"), 560, 240, Aviso::Erro)
{
    Campos(dsFilho, 3)
        .Campo({QStringLiteral("FATCODIGO"), QStringLiteral("Código"), 8})
        .Campo({QStringLiteral("FATDATA"), QStringLiteral("Data"), 12, {}, TipoCampo::Data})
        .Quebra()
        .Campo({QStringLiteral("FATDESCRICAO"), QStringLiteral("Descrição"), 60}, 3)
        .Quebra()
        .Campo({QStringLiteral("FATQUANTIDADE"), QStringLiteral("Quantidade"), 8, {}, TipoCampo::Texto})
        .Campo({QStringLiteral("FATVALOR"), QStringLiteral("Valor"), 14, {}, TipoCampo::Texto});
    Campos(dsFilho).Monta();
    TPainelCampos& c = Campos(dsFilho);
    c.Controle<TDBEdit>(QStringLiteral("FATCODIGO"))->setReadOnly(true);
    edtFatData = c.Controle<TDBDateEdit>(QStringLiteral("FATDATA"));
    edtFatDescricao = c.Controle<TDBEdit>(QStringLiteral("FATDESCRICAO"));
    edtFatQuantidade = c.Controle<TDBEdit>(QStringLiteral("FATQUANTIDADE"));
    edtFatValor = c.Controle<TDBEdit>(QStringLiteral("FATVALOR"));
}

void TfrmProfAdicionalManut::btnGravarClick(QObject*)
{
    NormalizaEdits();
    if (Confere({
            {Filho()->FieldByName(QStringLiteral("FATDATA"))->IsNull() && edtFatData->IsBlank(),
                QStringLiteral("Data inválida!"), edtFatData},
            {edtFatDescricao->text().trimmed().isEmpty(), QStringLiteral("Descrição inváida!"), edtFatDescricao},
            {edtFatQuantidade->text().trimmed().isEmpty(), QStringLiteral("Quantidade Inválida!"), edtFatQuantidade},
            {edtFatValor->text().trimmed().isEmpty(), QStringLiteral("Valor Inválido"), edtFatValor},
        }))
        gravaEFecha();
}

// --- attendance post ----------------------------------------------------------------------

TfrmProfissionalPostoAtendimentoManut::TfrmProfissionalPostoAtendimentoManut(QWidget* parent)
    : TfrmFilhoPrestador(parent, "cdsProPostoAtendimentoNuc", "cdsProfissional", "frmProfissionalPostoAtendimentoManut",
        QStringLiteral("Manutenção - Posto de Atendimento"), 680, 320, Aviso::Informacao)
{
    auto lista = [](const char* ds, const char* campo) {
        TClientDataSet* d = cadastroDialogo(ds);
        if (!d->Active())
            d->Open();
        QStringList l;
        for (int i = 1; i <= d->RecordCount(); ++i)
            d->ReadRow(i, [&] { l << d->FieldByName(QString::fromLatin1(campo))->AsString(); });
        return l;
    };
    Campos(dsFilho, 4)
        .Campo({QStringLiteral("PATNOME"), QStringLiteral("Nome"), 60, {}, TipoCampo::Texto}, 3)
        .Campo({QStringLiteral("PATATIVO"), QStringLiteral("Ativo"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}})
        .Quebra()
        .Campo({QStringLiteral("PATTIPOTELEFONE"), QStringLiteral("Tipo Telefone"), 15, {}, TipoCampo::Lista,
            lista("cdsTipoTelefone", "TELDESCRICAO")})
        .Campo({QStringLiteral("PATDDD"), QStringLiteral("DDD"), 3})
        .Campo({QStringLiteral("PATTELEFONE"), QStringLiteral("Telefone"), 10})
        .Quebra()
        .Campo({QStringLiteral("PATCEP"), QStringLiteral("CEP"), 9})
        .Campo({QStringLiteral("PATTIPOENDERECO"), QStringLiteral("Tipo Endereço"), 15, {}, TipoCampo::Lista,
            lista("cdsTipoEndereco", "ENDDESCRICAO")})
        .Campo({QStringLiteral("PATENDERECO"), QStringLiteral("Endereço"), 60}, 2)
        .Quebra()
        .Campo({QStringLiteral("PATENDERECONUMERO"), QStringLiteral("Número"), 10})
        .Campo({QStringLiteral("PATCOMPLEMENTO"), QStringLiteral("Complemento"), 25})
        .Campo({QStringLiteral("PATBAIRRO"), QStringLiteral("Bairro"), 25})
        .Campo({QStringLiteral("PATCIDADE"), QStringLiteral("Cidade"), 30})
        .Quebra()
        .Campo({QStringLiteral("PATESTADO"), QStringLiteral("Estado"), 4, {}, TipoCampo::Lista, UnidadesFederacao()});
    Campos(dsFilho).Monta();
    edtPatNome = Campos(dsFilho).Controle<TDBEdit>(QStringLiteral("PATNOME"));
    if (auto* uf = Campos(dsFilho).Controle<TDBComboBox>(QStringLiteral("PATESTADO")))
        uf->SetStyleList(true);
}

void TfrmProfissionalPostoAtendimentoManut::btnGravarClick(QObject*)
{
    NormalizaEdits();
    if (Confere({{Filho()->FieldByName(QStringLiteral("PATNOME"))->AsString().trimmed().isEmpty()
                && edtPatNome->text().trimmed().isEmpty(),
            QStringLiteral("Informe um Nome válido para o Posto de Atendimento!"), edtPatNome}}))
        gravaEFecha();
}

// --- accredited provider ------------------------------------------------------------------

TfrmProfissionalCredenciadoManut::TfrmProfissionalCredenciadoManut(QWidget* parent)
    : TfrmFilhoPrestador(parent, "cdsProCredenciadosNuc", "cdsProfissional", "frmProfissionalCredenciadoManut",
        QStringLiteral("Manutenção - Profissional Credenciado"), 520, 200, Aviso::Informacao)
{
    QWidget* credenciado = ComPesquisa("PRONOME", btnPesqCredenciado, "btnPesqCredenciado");
    Campos(dsFilho, 2)
        .Widget(QStringLiteral("Credenciado"), credenciado, 2)
        .Quebra()
        .Campo({QStringLiteral("CREDCOORDERNADOR"), QStringLiteral("Coordenador"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}});
    Campos(dsFilho).Monta();
    connect(
        btnPesqCredenciado, &QPushButton::clicked, this, [this] { Protegido([this] { btnPesqCredenciadoClick(); }); });
}

void TfrmProfissionalCredenciadoManut::btnPesqCredenciadoClick()
{
    if (PesquisaProfissionais(false) != mrOk)
        return;
    TClientDataSet* pesq = dmArqConsulta->DataSet(QStringLiteral("cdsProfissionalPesq"));
    if (!pesq->Active() || pesq->IsEmpty())
        return;
    TClientDataSet* ds = Filho();
    if (!EmEdicao(ds))
        ds->Edit();
    ds->FieldByName(QStringLiteral("PROCREDCODIGO"))
        ->SetAsInteger(pesq->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger());
    ds->FieldByName(QStringLiteral("PRONOME"))->SetAsString(pesq->FieldByName(QStringLiteral("PRONOME"))->AsString());
    ds->FieldByName(QStringLiteral("PROFANTASIA"))
        ->SetAsString(pesq->FieldByName(QStringLiteral("PROFANTASIA"))->AsString());
}

void TfrmProfissionalCredenciadoManut::btnGravarClick(QObject*)
{
    if (Confere({{Filho()->FieldByName(QStringLiteral("PROCREDCODIGO"))->AsInteger() == 0,
            QStringLiteral("Nenhum Profissional selecionado para Credenciamento. Verifique!"), btnPesqCredenciado}}))
        gravaEFecha();
}

// --- availability -------------------------------------------------------------------------

TfrmProfissionalDisponibilidadeManut::TfrmProfissionalDisponibilidadeManut(QWidget* parent)
    : TfrmFilhoPrestador(parent, "cdsProDisponibilidade", "cdsProDisponibilidade",
        "frmProfissionalDisponibilidadeManut", QStringLiteral("Disponibilidade de Prestador"), 620, 280, Aviso::Erro)
{
    auto* dia = new TDBRadioGroup(QStringLiteral("Dia da semana"), Panel2);
    dia->setObjectName(QStringLiteral("rgDiaSemana"));
    dia->SetItems({QStringLiteral("Segunda"), QStringLiteral("Terça"), QStringLiteral("Quarta"),
        QStringLiteral("Quinta"), QStringLiteral("Sexta")});
    dia->SetValues(
        {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
    dia->SetColumns(5);
    dia->SetDataSource(dsFilho);
    dia->SetDataField(QStringLiteral("PADDIASEMANA"));
    Campos(dsFilho, 4)
        .Widget(QString(), dia, 4)
        .Quebra()
        .Campo({QStringLiteral("PADHORAINICIAL"), QStringLiteral("Hora Inicial"), 6, QStringLiteral("!90:00;1;_")})
        .Campo({QStringLiteral("PADHORAFINAL"), QStringLiteral("Hora Final"), 6, QStringLiteral("!90:00;1;_")})
        .Campo({QStringLiteral("PADINTERVALO"), QStringLiteral("Intervalo"), 6, {}, TipoCampo::Texto})
        .Campo({QStringLiteral("PADCAPACIDADE"), QStringLiteral("Capacidade"), 6, {}, TipoCampo::Texto})
        .Quebra()
        .Campo({QStringLiteral("PADDESCRICAO"), QStringLiteral("Descrição"), 60}, 4);
    Campos(dsFilho).Monta();
    TPainelCampos& c = Campos(dsFilho);
    edtHoraInicial = c.Controle<TDBEdit>(QStringLiteral("PADHORAINICIAL"));
    edtHoraFinal = c.Controle<TDBEdit>(QStringLiteral("PADHORAFINAL"));
    edtIntervalo = c.Controle<TDBEdit>(QStringLiteral("PADINTERVALO"));
    edtCapacidade = c.Controle<TDBEdit>(QStringLiteral("PADCAPACIDADE"));
    if (auto* d = c.Controle<TDBEdit>(QStringLiteral("PADDESCRICAO")))
        d->setToolTip(QStringLiteral("Ex.: Manhã, Tarde"));
}

void TfrmProfissionalDisponibilidadeManut::btnGravarClick(QObject*)
{
    NormalizaEdits();
    if (Confere({
            {semDigitos(edtHoraInicial->text()), QStringLiteral("Hora inicial inválida!"), edtHoraInicial},
            {semDigitos(edtHoraFinal->text()), QStringLiteral("Hora final inválida!"), edtHoraFinal},
            {TextoComoCodigo(edtIntervalo->text()) <= 0, QStringLiteral("Intervalo inválido!"), edtIntervalo},
            {TextoComoCodigo(edtCapacidade->text()) <= 0, QStringLiteral("Capacidade inválido!"), edtCapacidade},
        }))
        gravaEFecha();
}

// --- núcleo pick --------------------------------------------------------------------------

TfrmNucleoPesquisa::TfrmNucleoPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmNucleoPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa - Núcleo de Serviços"));
    pnlTop->hide();
    dsDados->SetDataSet(dmArqMain->cdsUsuNucleo);
    grdDados->AddColumn(QStringLiteral("NUCRAZAOSOCIAL"), QStringLiteral("Razão Social"));
    grdDados->AddColumn(QStringLiteral("NUCFANTASIA"), QStringLiteral("Fantasia"));
}
