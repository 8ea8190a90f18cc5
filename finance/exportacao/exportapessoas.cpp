/*
 * Exports client companies one at a time into the external partner register. The button handler
 * queries the companies of the unit and period, opens the state list once, then walks the rows and
 * skips inactive ones. For each company it writes the partner first, reads back the key the server
 * gave it, and uses that key for the location and billing addresses. The methods pass no company
 * between them: they share the current row of cdsEmpresa, so nothing called inside the loop may
 * move that dataset. Every row is applied on its own before the next is prepared, and a refusal
 * surfaces as an exception that the loop logs.
 */
#include "finance/exportacao/exportapessoas.h"

#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ExportaPessoas.h"
#include "finance/comum/periodo.h"
#include "finance/exportacao/pellatra.h"
#include "platform/data/dataset.h"
#include "platform/data/formatting.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/pagecontrol.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace nep = catalogo::frmExportaPessoas;

namespace {

// Builds both dates inside one container widget and hands them back through the reference
// parameters, so the caller's own pointers are what gets filled. Returning the container lets a
// caller place or disable the pair as a unit.
QWidget* periodo(
    QWidget* pai, qv::ui::TDateEdit*& inicio, qv::ui::TDateEdit*& fim, const char* nomeInicio, const char* nomeFim)
{
    auto* w = new QWidget(pai);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    inicio = qv::finance::DataRotulada(w, h, nomeInicio, QStringLiteral("Data Inicial"));
    fim = qv::finance::DataRotulada(w, h, nomeFim, QStringLiteral("Data Final"));
    return w;
}

// A supplier tab: its controls shown, the export not in this version.
void abaSemExportacao(qv::ui::TTabSheet* aba, const QString& botao, bool comPeriodo)
{
    auto* v = new QVBoxLayout(aba);
    if (comPeriodo) {
        // Locals are enough here because nothing reads these two dates later; the widgets live on
        // under their Qt parent.
        qv::ui::TDateEdit *a = nullptr, *b = nullptr;
        QWidget* p = periodo(aba, a, b, "edtDataInicialFornecedor", "edtDataFinalFornecedor");
        // Disabling the container also disables the widgets inside it, so the dates need no calls
        // of their own.
        p->setEnabled(false);
        v->addWidget(p);
    }
    auto* btn = new qv::ui::TcxButton(aba);
    btn->setText(botao);
    btn->setEnabled(false);
    v->addWidget(btn, 0, Qt::AlignLeft);
    auto* aviso = new QLabel(QStringLiteral("A exportação de fornecedores não está disponível nesta versão."), aba);
    v->addWidget(aviso);
    auto* barra = new QProgressBar(aba);
    barra->setEnabled(false);
    v->addWidget(barra);
    auto* log = new qv::ui::TMemo(aba);
    log->SetReadOnly(true);
    v->addWidget(log, 1);
}

} // namespace

TfrmExportaPessoas::TfrmExportaPessoas(QWidget* parent)
    : TfrmPadrao(parent),
      modulo_(std::make_unique<pellatra::TdmExportacao>(
          QStringLiteral("TfrmExportaPessoas"), QStringLiteral("frmExportaPessoas")))
{
    setObjectName(QStringLiteral("frmExportaPessoas"));
    SetCaption(QStringLiteral("Exportar Pessoas"));
    resize(760, 540);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 8, 8, 8);
    pgcPessoas = new qv::ui::TPageControl(this);
    pgcPessoas->setObjectName(QStringLiteral("pgcPessoas"));
    tsClientes = new qv::ui::TTabSheet(pgcPessoas, QStringLiteral(" Clientes "));
    tsClientes->setObjectName(QStringLiteral("tsClientes"));
    auto* v = new QVBoxLayout(tsClientes);
    auto* linha = new QHBoxLayout;
    linha->addWidget(periodo(tsClientes, edtDataInicial, edtDataFinal, "edtDataInicial", "edtDataFinal"));
    btnExportarClientes = Botao(tsClientes, "btnExportarClientes", QStringLiteral("Exportar Clientes"), 7002001,
        &TfrmExportaPessoas::btnExportarClientesClick, QColor(0x00, 0x60, 0x00));
    linha->addWidget(btnExportarClientes, 0, Qt::AlignBottom);
    linha->addStretch();
    v->addLayout(linha);
    pbClientes = new QProgressBar(tsClientes);
    pbClientes->setObjectName(QStringLiteral("pbClientes"));
    pbClientes->setValue(0);
    v->addWidget(pbClientes);
    mmoLogClientes = new qv::ui::TMemo(tsClientes);
    mmoLogClientes->setObjectName(QStringLiteral("mmoLogClientes"));
    mmoLogClientes->SetReadOnly(true);
    v->addWidget(mmoLogClientes, 1);

    tsFornecedoresClinica = new qv::ui::TTabSheet(pgcPessoas, QStringLiteral("Fonecedores Clínica"));
    tsFornecedoresClinica->setObjectName(QStringLiteral("tsFornecedoresClinica"));
    abaSemExportacao(tsFornecedoresClinica, QStringLiteral("Exportar Fornecedores"), true);
    tsFornecedoresCorvalis = new qv::ui::TTabSheet(pgcPessoas, QStringLiteral("Fornecedores Corvalis"));
    tsFornecedoresCorvalis->setObjectName(QStringLiteral("tsFornecedoresCorvalis"));
    abaSemExportacao(tsFornecedoresCorvalis, QStringLiteral(" Exportar Fornecedores do Corvalis "), false);
    pgcPessoas->SetActivePage(tsClientes);
    raiz->addWidget(pgcPessoas, 1);
}

// Defined here and not in the header because the header only forward declares TdmExportacao, and
// unique_ptr needs the complete type to delete it.
TfrmExportaPessoas::~TfrmExportaPessoas() = default;

void TfrmExportaPessoas::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    const QDate hoje = qv::sys::Clock::today();
    // Both ends are calendar days: shown on the 15th, the form proposes the 8th to the 15th. Dates
    // typed earlier and the previous log are replaced each time this runs.
    edtDataInicial->SetDate(hoje.addDays(-7));
    edtDataFinal->SetDate(hoje);
    mmoLogClientes->clear();
}

int TfrmExportaPessoas::TipoLogradouro(const QString& tipo)
{
    // The street types the accounting system numbers, as the legacy compares
    // them: whatever the case the register holds.
    const QString t = tipo.trimmed();
    // The trimmed word must match whole, not by prefix: " RUA " gives 33, while "Rua Projetada"
    // falls through to 99.
    if (t.compare(QLatin1String("Rua"), Qt::CaseInsensitive) == 0)
        return 33;
    if (t.compare(QLatin1String("Avenida"), Qt::CaseInsensitive) == 0)
        return 4;
    if (t.compare(QLatin1String("Travessa"), Qt::CaseInsensitive) == 0)
        return 36;
    // Any other word, a blank one included, gets this code, so the address row still receives a
    // type.
    return 99;
}

QString TfrmExportaPessoas::CepFormatado(const QString& cep)
{
    bool ok = false;
    const qint64 n = cep.trimmed().toLongLong(&ok);
    // The number restores leading zeros lost in storage: "1310100" becomes "01310-100". The upper
    // bound is the largest value the mask's eight digits can hold; anything above it, negative or
    // not purely numeric is written as zero.
    return qv::data::FormatFloat(QStringLiteral("00000-000"), ok && n >= 0 && n <= 99999999 ? double(n) : 0.0);
}

void TfrmExportaPessoas::btnExportarClientesClick()
{
    const nep::cdsEmpresa emp(modulo_->DataSet(nep::cdsEmpresa::Nome));
    // The dataset is closed before its parameters change so that Open runs the query with the new
    // unit and dates, not those of an earlier run.
    emp->Close();
    emp.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    emp.Params().DATAINICIAL().SetValue(edtDataInicial->Date());
    emp.Params().DATAFINAL().SetValue(edtDataFinal->Date());
    emp->Open();
    // At least 1, because a QProgressBar whose minimum and maximum are both 0 turns into a busy
    // indicator instead of showing progress.
    pbClientes->setMaximum(std::max(1, emp->RecordCount()));
    pbClientes->setValue(0);
    // Opened once per run, since exportaEndereco scans this list for every address; reopening it
    // here also picks up changes made since the last run.
    qv::data::TClientDataSet* uf = modulo_->DataSet(nep::cdsUF::Nome);
    uf->Close();
    uf->Open();
    for (emp->First(); !emp->Eof(); emp->Next()) {
        // Advanced before the active test, so skipped companies count too and the bar stays in
        // step with RecordCount.
        pbClientes->setValue(pbClientes->value() + 1);
        // The loop holds the GUI thread; without this the bar and the log would not repaint until
        // the run ended.
        QApplication::processEvents();
        if (emp.EMPATIVA()->AsInteger() == 0)
            continue;
        try {
            exportaCliente();
        } catch (const qv::sys::Error& e) {
            // An abort is not a refusal of one company: it leaves the loop, so the remaining
            // companies are not exported and no line is logged for it.
            if (e.isAbort())
                throw;
            // The company stays as it was in the external system; the next follows.
            mmoLogClientes->appendPlainText(QStringLiteral("Erro ao exportar o Cliente %1 - %2: %3")
                                                .arg(emp.EMPCODIGO()->AsInteger())
                                                .arg(emp.EMPRAZAOSOCIAL()->AsString(), e.message()));
        }
    }
    // Matters when the query returned nothing: the maximum is then 1 and the value still 0, and
    // this fills the bar to show that the run has ended.
    pbClientes->setValue(pbClientes->maximum());
}

void TfrmExportaPessoas::exportaCliente()
{
    const nep::cdsEmpresa emp(modulo_->DataSet(nep::cdsEmpresa::Nome));
    const nep::cdsParceiro par(modulo_->DataSet(nep::cdsParceiro::Nome));
    const int codigo = emp.EMPCODIGO()->AsInteger();
    const QString nome = emp.EMPRAZAOSOCIAL()->AsString();
    // The partner is looked up by the company's own code, which is also written to CODIGO below.
    // That is the link between both registers: a second run finds the row the first one inserted
    // and updates it.
    par->Close();
    par.Params().TP1().SetValue(nep::dspParceiro::TP1::TODOS);
    par.Params().TP2().SetValue(nep::dspParceiro::TP2::CODIGO);
    par.Params().CODIGO().SetValue(codigo);
    par.Params().CNPJ().SetValue(QString());
    par->Open();
    const QString texto
        = QString::number(codigo) + QStringLiteral(" - ") + nome + QStringLiteral(" no Pellatra Dravenco");
    if (!par->IsEmpty()) {
        mmoLogClientes->appendPlainText(QStringLiteral("Atualizando Cliente ") + texto);
        par->Edit();
    } else {
        mmoLogClientes->appendPlainText(QStringLiteral("Incluindo Cliente ") + texto);
        par->Append();
        // A provisional key for the insert; the real one is read from this same field after
        // Aplica. The other values of this branch are set only on insertion, so an update keeps
        // whatever the external system holds for registration date, situation and payment terms.
        par.ID()->SetAsInteger(-1);
        par.DATA_CADASTRO()->SetValue(QDateTime(qv::sys::Clock::today(), QTime()));
        par.SITUACAO()->SetAsInteger(1);
        par.CONDICAO_PAGAMENTO_ID()->SetAsInteger(2);
        par.FORMA_PAGAMENTO_ID()->SetAsInteger(pellatra::kFormaPagamento);
        par.DARF_UNICO_INDIVIDUAL()->SetAsInteger(1);
    }
    par.CODIGO()->SetAsInteger(codigo);
    par.NOME()->SetAsString(nome);
    par.APELIDO()->SetAsString(emp.EMPFANTASIA()->AsString());
    const QString documento = emp.EMPCNPJ()->AsString().trimmed();
    // The length alone decides the kind of person: 11 characters are a CPF (type 0), any other
    // length takes the CNPJ mask (type 1). The count includes punctuation, so the test relies on
    // the document being stored as bare digits.
    if (documento.size() == 11) {
        par.CNPJ_CPF()->SetAsString(qv::data::FormatMaskText(qv::data::kMascaraCPF, documento));
        par.TIPO_PESSOA()->SetAsInteger(0);
    } else {
        par.CNPJ_CPF()->SetAsString(qv::data::FormatMaskText(qv::data::kMascaraCNPJ, documento));
        par.TIPO_PESSOA()->SetAsInteger(1);
    }
    par.INSCRICAO_MUNICIPAL()->SetAsString(emp.EMPINSCMUNICIPAL()->AsString());
    par.INSCRICAO_ESTADUAL()->SetAsString(emp.EMPINSCESTADUAL()->AsString());
    par.FLAG_CLIENTE()->SetAsInteger(1);
    par.SITE()->SetAsString(emp.EMPSITE()->AsString());
    par.GRUPO_EMPRESA_ID()->SetAsInteger(pellatra::kGrupoEmpresa);
    par.DATA_ALTERACAO()->SetValue(qv::sys::Clock::now());
    // Must come before the addresses, which need the partner's key. If it throws, neither address
    // is attempted.
    pellatra::Aplica(par.get());
    // The key the external system gave the partner came back with the apply.
    const int parceiro = par.ID()->AsInteger();
    // The type number is the external system's and the suffix selects the company columns to read;
    // the two arguments have to describe the same address.
    exportaEndereco(parceiro, pellatra::kTipoEnderecoLocalizacao, "LOC");
    exportaEndereco(parceiro, pellatra::kTipoEnderecoCobranca, "COB");
}

void TfrmExportaPessoas::exportaEndereco(int parceiro, int tipo, const char* sufixo)
{
    using C = nep::cdsEmpresa::Campo;
    const nep::cdsEmpresa emp(modulo_->DataSet(nep::cdsEmpresa::Nome));
    const nep::cdsParceiroEndereco end(modulo_->DataSet(nep::cdsParceiroEndereco::Nome));
    const bool cobranca = QLatin1String(sufixo) == QLatin1String("COB");
    // Takes both column names and reads one of them from the current company row. Only the suffix
    // "COB" selects the billing columns; any other value reads the location ones.
    auto campo
        = [&](QLatin1String loc, QLatin1String cob) { return emp->FieldByName(cobranca ? cob : loc)->AsString(); };
    // Partner and address type together identify the row, so repeating the export edits the
    // existing address instead of adding another of the same type.
    end->Close();
    end.Params().IDPARCEIRO().SetValue(parceiro);
    end.Params().IDTIPOENDERECO().SetValue(tipo);
    end->Open();
    if (!end->IsEmpty()) {
        end->Edit();
    } else {
        end->Append();
        end.ID()->SetAsInteger(-1);
        end.PARCEIRO_ID()->SetAsInteger(parceiro);
        end.TIPO_ENDERECO_ID()->SetAsInteger(tipo);
    }
    end.LOGRADOURO()->SetAsString(campo(QLatin1String(C::EMPENDLOC), QLatin1String(C::EMPENDCOB)));
    end.NUMERO()->SetAsString(campo(QLatin1String(C::EMPENDNUMEROLOC), QLatin1String(C::EMPENDNUMEROCOB)));
    end.COMPLEMENTO()->SetAsString(campo(QLatin1String(C::EMPENDCOMPLOC), QLatin1String(C::EMPENDCOMPCOB)));
    end.BAIRRO()->SetAsString(campo(QLatin1String(C::EMPENDBAIRROLOC), QLatin1String(C::EMPENDBAIRROCOB)));
    end.CIDADE()->SetAsString(campo(QLatin1String(C::EMPENDCIDADELOC), QLatin1String(C::EMPENDCIDADECOB)));
    end.CEP()->SetAsString(CepFormatado(campo(QLatin1String(C::EMPENDCEPLOC), QLatin1String(C::EMPENDCEPCOB))));
    end.PAIS_ID()->SetAsInteger(pellatra::kPais);
    const QString estado = campo(QLatin1String(C::EMPENDESTADOLOC), QLatin1String(C::EMPENDESTADOCOB)).trimmed();
    const nep::cdsUF uf(modulo_->DataSet(nep::cdsUF::Nome));
    // The scan starts from First because the previous address left the cursor where its match was
    // found. With a blank or unknown state no row matches and UF_ID is not touched, so an edited
    // address keeps its earlier state.
    for (uf->First(); !uf->Eof(); uf->Next())
        if (!estado.isEmpty() && uf.SIGLA()->AsString().trimmed().compare(estado, Qt::CaseInsensitive) == 0) {
            end.UF_ID()->SetAsInteger(uf.ID()->AsInteger());
            break;
        }
    end.TIPO_LOGRADOURO_ID()->SetAsInteger(
        TipoLogradouro(campo(QLatin1String(C::EMPENDTIPOLOC), QLatin1String(C::EMPENDTIPOCOB))));
    // A refusal leaves through exportaCliente, so when the location address is refused the billing
    // address is not tried.
    pellatra::Aplica(end.get());
}

#include "moc_exportapessoas.cpp"
