/*
 * Edits the named parameters of the session's núcleo, one dataset row per parameter. The controls
 * are not bound to data: each carries its parameter's name as help keyword and is kept in
 * controles_, the list that loading, saving and lookup all go through. ParametrosNucleo builds the
 * dialog, fills the combos, then loads the values and shows it. "Gravar" writes each control into
 * the column that suits its value and applies the whole set at once; a refusal is thrown, so the
 * dialog stays open. Numbers are read and written with the workstation's decimal separator.
 */
#include "registry/nucleo/nucleoparametro.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/modulodados.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/vcl.h"
#include "registry/catalog/NucleoParametro.h"
#include "registry/nucleo/controles.h"
#include "registry/nucleo/parametronucleo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
namespace nomesParametro = catalogo::frmNucleoParametroCadastro;
namespace nfin = catalogo::ArqFinanceiro;

namespace {

// The dialog's own dataset, from its catalog entry.
class TdmNucleoParametro : public TModuloDados {
public:
    TdmNucleoParametro()
        : TModuloDados(QStringLiteral("TfrmNucleoParametroCadastro"), QStringLiteral("frmNucleoParametroCadastro"))
    {
        CriaDoCatalogo(GanchosModulo::Nenhum());
    }
};

// Shows the wait cursor for as long as the object lives, and puts the arrow back on each way out,
// exceptions included. It restores the arrow and not the earlier cursor, so a method holding one
// should not call another that does: the inner one would end the wait early.
struct Cursor {
    Cursor() { CursorTela(Qt::WaitCursor); }
    ~Cursor() { CursorTela(Qt::ArrowCursor); }
};

QChar separadorDecimal()
{
    return qv::data::FormatSettings::global().decimalSeparator;
}

// A decimal number under the workstation's separator: digits with at most one
// separator and an optional sign.
bool ehDecimal(const QString& t, double* valor)
{
    QString s = t.trimmed();
    if (s.isEmpty())
        return false;
    const QChar sep = separadorDecimal();
    int seps = 0;
    // A sign counts only at the first position of the trimmed text. Anything else ends the test:
    // with a comma as separator, "1.234,5" fails at the dot and "1e5" at the letter.
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == sep)
            ++seps;
        else if (!(c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0)))
            return false;
    }
    if (seps > 1)
        return false;
    // The C locale reads a dot, so the workstation's separator is swapped first: "-2,5" becomes
    // "-2.5". A lone sign or separator passes the loop above and is refused here, by the
    // conversion.
    s.replace(sep, QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    // The result is written only on success, and a caller that just wants the test passes null.
    if (ok && valor)
        *valor = v;
    return ok && std::isfinite(v);
}

QString textoDecimal(double v)
{
    // Fifteen significant digits are what a double holds faithfully, so the noise of the binary
    // form stays hidden: 7.6 comes out as "7,6" under a comma, not as a long fraction.
    QString t = QString::number(v, 'g', 15);
    t.replace(QLatin1Char('.'), separadorDecimal());
    return t;
}

// A list's key as text; numbers compare by value ("12" and "12,0").
bool mesmaChave(const QString& a, const QString& b)
{
    // Comparison by value also matters for keys with leading zeros. A key "001" is saved as the
    // integer 1 and comes back as "1", yet still finds its item. When either side is no number,
    // the texts are compared without regard to case.
    double x = 0, y = 0;
    if (ehDecimal(a, &x) && ehDecimal(b, &y))
        return x == y;
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TfrmNucleoParametroCadastro::TfrmNucleoParametroCadastro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmNucleoParametroCadastro"));
    setWindowTitle(QStringLiteral("Parâmetros do Núcleo"));
    resize(760, 520);
    // The module owns the dataset, and cdsParametro is a plain pointer into it, valid only while
    // modulo_ lives.
    modulo_ = std::make_unique<TdmNucleoParametro>();
    cdsParametro = nomesParametro::cdsParametro::De(modulo_.get());

    auto* lay = new QVBoxLayout(this);
    pcParametros = new qv::ui::TPageControl(this);
    pcParametros->setObjectName(QStringLiteral("pcParametros"));
    lay->addWidget(pcParametros, 1);
    auto* tsFinanceiro = new qv::ui::TcxTabSheet(pcParametros, QStringLiteral("Finaceiro"));
    auto* tsImpostos = new qv::ui::TcxTabSheet(pcParametros, QStringLiteral("Impostos"));
    auto* tsClinica = new qv::ui::TcxTabSheet(pcParametros, QStringLiteral("Clínica"));

    // The four makers below share one duty: set the help keyword and add the control to
    // controles_. A control that skips either step is neither loaded nor saved.
    auto lista = [this](QWidget* dono, const char* nome) {
        auto* c = new QComboBox(dono);
        c->setObjectName(QStringLiteral("lcb") + QString::fromLatin1(nome));
        qv::ui::SetHelpKeyword(c, QString::fromLatin1(nome));
        c->setMinimumWidth(260);
        controles_ << c;
        return c;
    };
    // The 0 is only a starting text; CarregaParametros replaces it with the stored value, or with
    // an empty text when the parameter has none.
    auto numero = [this](QWidget* dono, const char* nome) {
        auto* e = new qv::ui::TEdit(dono);
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(nome));
        qv::ui::SetHelpKeyword(e, QString::fromLatin1(nome));
        e->setProperty("numerico", true);
        e->setText(QStringLiteral("0"));
        e->setMaximumWidth(110);
        controles_ << e;
        return e;
    };
    auto texto = [this](QWidget* dono, const char* nome) {
        auto* e = new qv::ui::TEdit(dono);
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(nome));
        qv::ui::SetHelpKeyword(e, QString::fromLatin1(nome));
        controles_ << e;
        return e;
    };
    auto marca = [this](QWidget* dono, const char* nome, const QString& caption) {
        auto* c = new qv::ui::TCheckBox(caption, dono);
        c->setObjectName(QStringLiteral("chk") + QString::fromLatin1(nome));
        qv::ui::SetHelpKeyword(c, QString::fromLatin1(nome));
        controles_ << c;
        return c;
    };
    // The grid becomes the group's layout through its constructor, and the casts to QGridLayout in
    // this constructor rely on that.
    auto grupo = [](QWidget* dono, const QString& titulo) {
        auto* g = new QGroupBox(titulo, dono);
        new QGridLayout(g);
        return g;
    };
    // The label goes in the given column and the control in the next, so with the default 0 they
    // use columns 0 and 1. Column 2 stays free for the retention boxes and the page example.
    auto linha = [](QGroupBox* g, int l, const QString& rotulo, QWidget* w, int coluna = 0) {
        auto* grade = static_cast<QGridLayout*>(g->layout());
        grade->addWidget(new QLabel(rotulo, g), l, coluna);
        grade->addWidget(w, l, coluna + 1);
        grade->setColumnStretch(coluna + 1, 1); // the labels keep their width, the controls take the rest
    };

    // Finance defaults.
    auto* lf = new QVBoxLayout(tsFinanceiro);
    QGroupBox* g1 = grupo(tsFinanceiro, QStringLiteral("Lançamento Padrão"));
    linha(g1, 0, QStringLiteral("Conta Corrente Padrão"), lista(g1, ParametroNucleo::CCOPADRAO));
    linha(g1, 1, QStringLiteral("Centro de Custo Padrão"), lista(g1, ParametroNucleo::CCUPADRAO));
    linha(g1, 2, QStringLiteral("Categoria Padrão"), lista(g1, ParametroNucleo::CATPADRAO));
    linha(g1, 3, QStringLiteral("Condições de Pagamento"), lista(g1, ParametroNucleo::CPAPADRAO));
    linha(g1, 4, QStringLiteral("Série Padrão de RPS"), lista(g1, ParametroNucleo::RPSSERIEPADRAO));
    linha(g1, 5, QStringLiteral("Serviço Padrão"), lista(g1, ParametroNucleo::RPSSERVICOPADRAO));
    linha(g1, 6, QStringLiteral("Descrição Padrão"), texto(g1, ParametroNucleo::RPSDESCRICAOPADRAO));
    lf->addWidget(g1);
    QGroupBox* g2 = grupo(tsFinanceiro, QStringLiteral("Lançamento Padrão para Recibo de empresa Balcão"));
    linha(g2, 0, QStringLiteral("Conta Corrente Padrão"), lista(g2, ParametroNucleo::CCOPADRAOBALCAO));
    linha(g2, 1, QStringLiteral("Centro de Custo Padrão"), lista(g2, ParametroNucleo::CCUPADRAOBALCAO));
    linha(g2, 2, QStringLiteral("Categoria Padrão"), lista(g2, ParametroNucleo::CATPADRAOBALCAO));
    linha(g2, 3, QStringLiteral("Condições de Pagamento"), lista(g2, ParametroNucleo::CPAPADRAOBALCAO));
    lf->addWidget(g2);
    lf->addStretch(1);

    // Tax rates and retentions.
    auto* li = new QVBoxLayout(tsImpostos);
    QGroupBox* g3 = grupo(tsImpostos, QStringLiteral("Aliquotas"));
    auto imposto = [&](int l, const char* aliq, const char* retem, const QString& rotulo) {
        linha(g3, l, rotulo, numero(g3, aliq));
        static_cast<QGridLayout*>(g3->layout())->addWidget(marca(g3, retem, QStringLiteral("Reter")), l, 2);
    };
    // In the dialog's order: INSS, CSSL, COFINS, PIS, IRRF.
    linha(g3, 0, QStringLiteral("% INSS"), numero(g3, ParametroNucleo::ALIQ_INSS));
    static_cast<QGridLayout*>(g3->layout())
        ->addWidget(marca(g3, ParametroNucleo::RETEM_INSS, QStringLiteral("Reter")), 0, 2);
    linha(g3, 1, QStringLiteral("% CSSL"), numero(g3, ParametroNucleo::ALIQ_CSSL));
    static_cast<QGridLayout*>(g3->layout())
        ->addWidget(marca(g3, ParametroNucleo::RETEM_CSSL, QStringLiteral("Reter")), 1, 2);
    // The box is created before its rate here, unlike in the other tax rows. The cells come out
    // the same, but creation order sets both the tab order and the place in controles_.
    static_cast<QGridLayout*>(g3->layout())
        ->addWidget(marca(g3, ParametroNucleo::RETEM_COFINS, QStringLiteral("Reter")), 2, 2);
    linha(g3, 2, QStringLiteral("% COFINS"), numero(g3, ParametroNucleo::ALIQ_COFINS));
    imposto(3, ParametroNucleo::ALIQ_PIS, ParametroNucleo::RETEM_PIS, QStringLiteral("% PIS"));
    imposto(4, ParametroNucleo::ALIQ_IRRF, ParametroNucleo::RETEM_IRRF, QStringLiteral("% IRRF"));
    // ISS has a retention box but no rate in this dialog, so its row fills column 2 only.
    static_cast<QGridLayout*>(g3->layout())
        ->addWidget(marca(g3, ParametroNucleo::RETEM_ISS, QStringLiteral("Reter ISS")), 5, 2);
    li->addWidget(g3);
    li->addStretch(1);

    // Clinical printing and triage.
    auto* lc = new QVBoxLayout(tsClinica);
    QGroupBox* g4 = grupo(tsClinica, QStringLiteral("Atendimento Médico"));
    linha(g4, 0, QStringLiteral("Imprimir Paginas do ASO"), texto(g4, ParametroNucleo::ASO_PAG_IMP));
    static_cast<QGridLayout*>(g4->layout())->addWidget(new QLabel(QStringLiteral("Ex.: 1,2,3"), g4), 0, 2);
    static_cast<QGridLayout*>(g4->layout())
        ->addWidget(marca(g4, ParametroNucleo::ASO_IMP_FICHA, QStringLiteral("Imprimir ficha Clínica")), 1, 1);
    static_cast<QGridLayout*>(g4->layout())
        ->addWidget(marca(g4, ParametroNucleo::TRIAGEM_AUTO,
                        QStringLiteral("Selecionar realização de triagem automaticamente")),
            2, 1);
    lc->addWidget(g4);
    lc->addStretch(1);

    auto* lb = new QHBoxLayout;
    // The helper creates both buttons and fills the two members, which are null until then; they
    // can be connected only after this call.
    qv::registry::BotoesGravarCancelar(BotaoPadrao, this, lb, btnGravar, btnCancelar);
    lay->addLayout(lb);
    TfrmPadrao::LigaBotao(btnGravar, this, &TfrmNucleoParametroCadastro::btnGravarClick);
    // Nothing has to be undone on cancel: typed values live in the controls, and changes left by a
    // refused save live in the dialog's own dataset, which is destroyed with it.
    connect(btnCancelar, &QPushButton::clicked, this, [this] { SetModalResult(qv::ui::mrCancel); });
    pcParametros->SetActivePageIndex(0);
}

// Defined here because destroying a unique_ptr needs the complete type of what it holds.
TfrmNucleoParametroCadastro::~TfrmNucleoParametroCadastro() = default;

void TfrmNucleoParametroCadastro::ParametrosNucleo()
{
    TfrmNucleoParametroCadastro dlg(nullptr);
    // Before the values, because a stored key is selected by looking for it among the combo's
    // items. In the other order the combos would end on the blank item, and "Gravar" would then
    // save it as an empty value.
    dlg.CarregaListas();
    dlg.CarregaParametros();
    dlg.pcParametros->SetActivePageIndex(0);
    dlg.ShowModal(); // "Gravar" saves before it closes
}

// Finds the control of a parameter by its name, whatever the case; null when the dialog has none.
QWidget* TfrmNucleoParametroCadastro::Controle(const QString& parametro) const
{
    for (QWidget* w : controles_)
        if (qv::ui::HelpKeyword(w).compare(parametro, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

void TfrmNucleoParametroCadastro::CarregaListas()
{
    Cursor cursor;
    // One source of combo items: the combos it fills, the module and dataset it comes from, the
    // field kept as key and the fields joined as text. An empty parametro means that the dataset
    // is read as it stands, without reopening.
    struct Fonte {
        QStringList nomes;
        QString modulo, conjunto, chave;
        QStringList mostra;
        QString parametro, valor;
    };
    using nfse = catalogo::ArqConsulta::cdsServicoNFSE;
    using series = catalogo::ArqCadastroGeral::cdsNucRPSSerie::Campo;
    const QStringList contas
        = {QLatin1String(ParametroNucleo::CCOPADRAO), QLatin1String(ParametroNucleo::CCOPADRAOBALCAO)};
    const QStringList centros
        = {QLatin1String(ParametroNucleo::CCUPADRAO), QLatin1String(ParametroNucleo::CCUPADRAOBALCAO)};
    const QStringList categorias
        = {QLatin1String(ParametroNucleo::CATPADRAO), QLatin1String(ParametroNucleo::CATPADRAOBALCAO)};
    const QStringList condicoes
        = {QLatin1String(ParametroNucleo::CPAPADRAO), QLatin1String(ParametroNucleo::CPAPADRAOBALCAO)};
    // The finance module's lookup lists of the customer (closed and reopened here).
    using CC = nfin::cdsListaContaCorrente;
    using CU = nfin::cdsListaCentroCusto;
    using CT = nfin::cdsListaCategoria;
    using CP = nfin::cdsListaCondPagamento;
    // The RPS series are the one source without a parameter. Their text joins two fields, so
    // series 1 of type NFSe is listed as "NFSe - 1" while the key kept is "1".
    const QList<Fonte> fontes = {
        {contas, QStringLiteral("dmArqFinanceiro"), CC::Nome, CC::Campo::CCOCODIGO, {CC::Campo::CCODESCRICAO},
            CC::Param::CLICODIGO, QString::number(Sessao.CliCodigo)},
        {centros, QStringLiteral("dmArqFinanceiro"), CU::Nome, CU::Campo::CCUCODIGO, {CU::Campo::CAMINHO},
            CU::Param::CLICODIGO, QString::number(Sessao.CliCodigo)},
        {categorias, QStringLiteral("dmArqFinanceiro"), CT::Nome, CT::Campo::CATCODIGO, {CT::Campo::CAMINHO},
            CT::Param::CLICODIGO, QString::number(Sessao.CliCodigo)},
        {condicoes, QStringLiteral("dmArqFinanceiro"), CP::Nome, CP::Campo::CP_CODIGO, {CP::Campo::CP_DESCRICAO},
            CP::Param::CLICODIGO, QString::number(Sessao.CliCodigo)},
        {{QLatin1String(ParametroNucleo::RPSSERVICOPADRAO)}, QStringLiteral("dmArqConsulta"),
            QStringLiteral("cdsServicoNFSE"), nfse::Campo::SERCODIGO, {nfse::Campo::SERDESCRICAO},
            nfse::Param::NUCCODIGO, QString::number(Sessao.NucCodigo)},
        {{QLatin1String(ParametroNucleo::RPSSERIEPADRAO)}, QStringLiteral("dmArqCadastroGeral"),
            QStringLiteral("cdsNucRPSSerie"), series::RPSSERIE, {series::SERTIPODOC, series::RPSSERIE}, QString(),
            QString()},
    };
    for (const Fonte& f : fontes) {
        // The finance module has no pointer here and is looked up by object name among the modules
        // created so far. If it is not there, m and then ds stay null and its combos get just the
        // blank item.
        TModuloDados* m = nullptr;
        if (f.modulo == QLatin1String("dmArqConsulta"))
            m = dmArqConsulta;
        else if (f.modulo == QLatin1String("dmArqCadastroGeral"))
            m = dmArqCadastroGeral;
        else
            for (TModuloDados* criado : ModulosDadosCriados())
                if (criado->objectName() == f.modulo)
                    m = criado;
        TClientDataSet* ds = m ? m->AchaDataSet(f.conjunto) : nullptr;
        if (ds && !f.parametro.isEmpty()) {
            // Reopened for the customer or núcleo of the session.
            ds->Close();
            // The services are filtered by the núcleo and the finance lists by the customer. The
            // parameters are set between Close and Open, because they take effect when the set is
            // opened.
            if (f.conjunto == QLatin1String("cdsServicoNFSE")) {
                ds->Params().ParamByName(nfse::Param::NUCCODIGO).SetAsInteger(Sessao.NucCodigo);
                if (ds->Params().FindParam(nfse::Param::SERDESCRICAO))
                    ds->Params().ParamByName(nfse::Param::SERDESCRICAO).SetAsString(QString());
            } else {
                ds->Params().ParamByName(f.parametro).SetAsInteger(Sessao.CliCodigo);
            }
            ds->Open();
        }
        for (const QString& nome : f.nomes) {
            auto* c = qobject_cast<QComboBox*>(Controle(nome));
            if (!c)
                continue;
            // The blank item with an empty key is always at index 0. It stands for "no default",
            // and CarregaParametros falls back on it.
            c->clear();
            c->addItem(QString(), QString());
            if (!ds || !ds->Active()) {
                c->setToolTip(QStringLiteral("Lista ainda não disponível nesta versão do sistema."));
                continue;
            }
            // The datasets belong to shared modules, so the walk leaves no trace: bound controls
            // are held still and the cursor goes back to its row. The bookmark is tested first, as
            // an empty set has no row to return to.
            const qv::data::TBookmark marca = ds->GetBookmark();
            ds->DisableControls();
            ds->First();
            while (!ds->Eof()) {
                QStringList partes;
                for (const QString& campo : f.mostra)
                    partes << ds->FieldByName(campo)->AsString();
                c->addItem(partes.join(QStringLiteral(" - ")), ds->FieldByName(f.chave)->AsString());
                ds->Next();
            }
            if (ds->BookmarkValid(marca))
                ds->GotoBookmark(marca);
            ds->EnableControls();
        }
    }
}

// Returns the stored value as text, taken from the first column that is not null. SalvaParametros
// fills at most one of the four columns read here. A missing parameter, a row with no value and a
// closed dataset all give an empty text. The search moves the dataset's cursor, although the
// method is const.
QString TfrmNucleoParametroCadastro::Valor(const QString& parametro) const
{
    if (!cdsParametro->Active()
        || !cdsParametro->Locate(nomesParametro::cdsParametro::Campo::PARNOME, parametro, qv::data::loCaseInsensitive))
        return QString();
    const nomesParametro::cdsParametro par(cdsParametro);
    if (!par.PARVARCHAR()->IsNull())
        return par.PARVARCHAR()->AsString();
    if (!par.PARLOGICO()->IsNull())
        return QString::number(par.PARLOGICO()->AsInteger());
    if (!par.PARINT()->IsNull())
        return QString::number(par.PARINT()->AsInteger());
    if (!par.PARFLOAT()->IsNull())
        return textoDecimal(par.PARFLOAT()->AsFloat());
    return QString();
}

void TfrmNucleoParametroCadastro::CarregaParametros()
{
    Cursor cursor;
    // Closed first, so that the set is read again for the núcleo of the current session.
    cdsParametro->Close();
    nomesParametro::cdsParametro(cdsParametro).Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    cdsParametro->Open();
    cdsParametro->First();
    for (QWidget* w : controles_) {
        const QString nome = qv::ui::HelpKeyword(w);
        if (nome.isEmpty())
            continue;
        const QString valor = Valor(nome);
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            int indice = -1;
            // Items with an empty key are skipped, so the blank one never counts as a match; an
            // empty or unknown value leaves the index at -1, which becomes 0 below.
            for (int i = 0; !valor.isEmpty() && i < c->count(); ++i)
                if (!c->itemData(i).toString().isEmpty() && mesmaChave(c->itemData(i).toString(), valor))
                    indice = i;
            c->setCurrentIndex(indice < 0 ? 0 : indice);
        } else if (auto* k = qobject_cast<QCheckBox*>(w)) {
            bool ok = false;
            const int v = valor.trimmed().toInt(&ok);
            // Only a stored 1 ticks the box; 0, no value or a text that is no integer leaves it
            // clear.
            k->setChecked(ok && v == 1);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(valor);
        }
    }
}

void TfrmNucleoParametroCadastro::SalvaParametros()
{
    Cursor cursor;
    const nomesParametro::cdsParametro par(cdsParametro);
    for (QWidget* w : controles_) {
        const QString nome = qv::ui::HelpKeyword(w);
        QString valor;
        qv::data::TField* campo = nullptr;
        // A box always has a value, 1 or 0, so once saved its parameter is never empty.
        if (auto* k = qobject_cast<QCheckBox*>(w)) {
            valor = k->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            campo = par.PARLOGICO();
        } else {
            if (auto* c = qobject_cast<QComboBox*>(w))
                valor = c->currentIndex() < 0 ? QString() : c->currentData().toString();
            else if (auto* e = qobject_cast<QLineEdit*>(w))
                valor = e->text();
            // The text itself decides the column, whatever the control. With a comma as separator
            // "12" is stored as an integer, "7,6" as a decimal, and the page list "1,2,3" as text,
            // since two separators make no number.
            bool inteiro = false;
            valor.trimmed().toInt(&inteiro);
            if (valor.isEmpty())
                campo = par.PARVARCHAR();
            else if (inteiro)
                campo = par.PARINT();
            else if (ehDecimal(valor, nullptr))
                campo = par.PARFLOAT();
            else
                campo = par.PARVARCHAR();
        }
        if (nome.isEmpty() || !campo)
            continue;
        cdsParametro->First();
        QString anterior;
        // The row is looked up even for a parameter added a moment ago: after a refused save the
        // rows are still in the dataset, so a second "Gravar" edits them instead of inserting them
        // twice.
        if (cdsParametro->Locate(nomesParametro::cdsParametro::Campo::PARNOME, nome, qv::data::loCaseInsensitive)) {
            anterior = par.ASSINA()->AsString();
            cdsParametro->Edit();
        } else {
            cdsParametro->Insert();
        }
        // All value columns are emptied before one is filled. Otherwise a parameter that changed
        // from the text "A1" to the number 12 would keep both, and Valor, which looks at the text
        // first, would go on returning "A1".
        for (qv::data::TField* f : {par.PARVARCHAR(), par.PARLOGICO(), par.PARINT(), par.PARFLOAT(), par.PARVALOR()})
            f->Clear();
        par.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
        par.PARNOME()->SetAsString(nome);
        // An empty value keeps its row with the value columns null, which Valor reads back as an
        // empty text.
        if (!valor.isEmpty()) {
            qv::data::TField* f = campo;
            if (campo == par.PARFLOAT()) {
                double v = 0;
                // Cannot fail here, since the decimal column was chosen by this same test.
                ehDecimal(valor, &v);
                f->SetAsFloat(v);
            } else if (campo == par.PARINT() || campo == par.PARLOGICO()) {
                f->SetAsInteger(valor.trimmed().toInt());
            } else {
                f->SetAsString(valor);
            }
            par.ASSINA()->SetAsString(GeraAssinatura(anterior));
        }
        cdsParametro->Post();
    }
    QStringList recusas;
    // The hook gathers the server's messages in a local list held by reference, so it is removed
    // right after the apply, before that list goes out of scope.
    cdsParametro->OnReconcileError = [&recusas](TClientDataSet*, qv::data::EReconcileError& e, qv::data::UpdateKind,
                                         qv::data::ReconcileAction&) { recusas << e.message(); };
    cdsParametro->ApplyUpdates(0);
    cdsParametro->OnReconcileError = nullptr;
    // Accepted changes leave the change log, so anything still counted was not saved. The reasons
    // gathered are thrown one per line, with a general message when the server gave none.
    if (cdsParametro->ChangeCount() > 0)
        throw qv::sys::Error(recusas.isEmpty() ? QStringLiteral("O servidor não gravou os parâmetros do núcleo.")
                                               : recusas.join(QLatin1Char('\n')));
}

void TfrmNucleoParametroCadastro::btnGravarClick()
{
    // Saved before the dialog closes: a refusal keeps what was typed here.
    SalvaParametros();
    // Reached only when SalvaParametros did not throw.
    SetModalResult(qv::ui::mrOk);
}
