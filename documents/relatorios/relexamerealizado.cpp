/*
 * Turns a choice of scope, period, exam types and grouping into one query and one report,
 * ExaRealizados.fr3. The scope is a company, sector, employee or work post, each with its own
 * search that leaves the code in the tag of an edit. The user's button, ExaRealizado and
 * ExaRealizadoContrato all end in imprime, which reads everything from the form's controls; a
 * caller without a user therefore has to fill those controls first. Only the output path and the
 * warning for an empty result are passed as arguments.
 */
#include "documents/relatorios/relexamerealizado.h"

#include "core/catalog/ArqConsulta.h"
#include "core/contratos/documentos.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>

#include <memory>

namespace nc = catalogo::ArqConsulta;

namespace {

// One scope's choice: its search button and read-only edit on a panel of its own.
QWidget* painelEscolha(TfrmDlgRelatorio* form, const char* botao, const char* edit, const QString& dica,
    qv::ui::TcxButton*& b, qv::ui::TEdit*& e)
{
    auto* p = new QWidget(form);
    auto* l = new QHBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    // b and e are references to the form's members, filled here. Both widgets are children of the
    // panel, so hiding the panel hides the pair.
    b = TfrmDlgRelatorio::BotaoPesquisa(p, botao, dica);
    e = TfrmDlgRelatorio::EditEscolha(p, edit);
    l->addWidget(b);
    l->addWidget(e, 1);
    return p;
}

QRadioButton* radio(QWidget* pai, const char* nome, const QString& texto)
{
    auto* r = new QRadioButton(texto, pai);
    r->setObjectName(QLatin1String(nome));
    return r;
}

qv::ui::TCheckBox* caixa(QWidget* pai, const char* nome, const QString& texto)
{
    auto* c = new qv::ui::TCheckBox(texto, pai);
    c->setObjectName(QLatin1String(nome));
    // The exam types start ticked, so an untouched form asks for all of them.
    c->setChecked(true);
    return c;
}

} // namespace

TfrmRelExameRealizado::TfrmRelExameRealizado(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelExameRealizado", QStringLiteral("Relatório - Exames Realizados"), 1)
{
    auto* escopos = new QHBoxLayout;
    escopos->setContentsMargins(0, 0, 0, 0);
    rgbEmpresa = radio(this, "rgbEmpresa", QStringLiteral("Empresa"));
    rgbSetor = radio(this, "rgbSetor", QStringLiteral("Setor"));
    rgbPostoTrabalho = radio(this, "rgbPostoTrabalho", QStringLiteral("Posto de Trabalho"));
    rgbFuncionario = radio(this, "rgbFuncionario", QStringLiteral("Funcionário"));
    for (QRadioButton* r : {rgbEmpresa, rgbSetor, rgbPostoTrabalho, rgbFuncionario}) {
        escopos->addWidget(r);
        LigaBotao(r, this, &TfrmRelExameRealizado::ExibeDados);
    }
    escopos->addStretch();
    // Each row's buttons exclude each other only (they share the form as parent).
    auto* grupoEscopo = new QButtonGroup(this);
    for (QRadioButton* r : {rgbEmpresa, rgbSetor, rgbPostoTrabalho, rgbFuncionario})
        grupoEscopo->addButton(r);
    rgbEmpresa->setChecked(true);
    Linha(QStringLiteral("Filtrar por"), escopos);

    TEscolhaEmpresa::Opcoes op;
    // The company's text is written as code, " - " and name; ExaRealizadoContrato builds the same
    // form by hand.
    op.texto = TextoEmpresa::CodigoTracoEspacado;
    op.rotulo = QString();
    empresa = new TEscolhaEmpresa(this, op);
    pnlSetor = painelEscolha(
        this, "btnPesqSetor", "edtEmpSetor", QStringLiteral("Pesquisar setor"), btnPesqSetor, edtEmpSetor);
    Linha(QString(), pnlSetor);
    pnlPostoTrabalho = painelEscolha(this, "btnPesqPostoTrabalho", "edtPostoTrabalho",
        QStringLiteral("Pesquisar posto de trabalho"), btnPesqPostoTrabalho, edtPostoTrabalho);
    Linha(QString(), pnlPostoTrabalho);
    pnlFuncionario = painelEscolha(this, "btnPesqFuncionario", "edtFuncionario",
        QStringLiteral("Pesquisar funcionário"), btnPesqFuncionario, edtFuncionario);
    Linha(QString(), pnlFuncionario);
    LigaBotao(ComoBotao(btnPesqSetor), this, &TfrmRelExameRealizado::btnPesqSetorClick);
    LigaBotao(ComoBotao(btnPesqPostoTrabalho), this, &TfrmRelExameRealizado::btnPesqPostoTrabalhoClick);
    LigaBotao(ComoBotao(btnPesqFuncionario), this, &TfrmRelExameRealizado::btnPesqFuncionarioClick);

    // The two buttons get a group of their own: choosing the period or all exams must not clear
    // the scope chosen above.
    auto* quando = new QHBoxLayout;
    quando->setContentsMargins(0, 0, 0, 0);
    rgbPeriodoExame = radio(this, "rgbPeriodoExame", QStringLiteral("Período"));
    rgbTodosExames = radio(this, "rgbTodosExames", QStringLiteral("Todos"));
    auto* grupoQuando = new QButtonGroup(this);
    grupoQuando->addButton(rgbPeriodoExame);
    grupoQuando->addButton(rgbTodosExames);
    rgbPeriodoExame->setChecked(true);
    quando->addWidget(rgbPeriodoExame);
    quando->addWidget(rgbTodosExames);
    quando->addStretch();
    Linha(QStringLiteral("Exames"), quando);
    Periodo(0, 0);

    auto* tipos = new QGridLayout;
    tipos->setContentsMargins(0, 0, 0, 0);
    ckAdmissional = caixa(this, "ckAdmissional", QStringLiteral("Admissional"));
    ckPeriodico = caixa(this, "ckPeriodico", QStringLiteral("Periódico"));
    ckDemissional = caixa(this, "ckDemissional", QStringLiteral("Demissional"));
    ckMudancaFuncao = caixa(this, "ckMudancaFuncao", QStringLiteral("Mudança de Função"));
    cKRetornoTrabalho = caixa(this, "cKRetornoTrabalho", QStringLiteral("Retorno ao Trabalho"));
    ckTodos = caixa(this, "ckTodos", QStringLiteral("Todos"));
    // Two rows of three, so that every caption shows whole.
    int i = 0;
    for (QWidget* c : {ckAdmissional, ckPeriodico, ckDemissional, ckMudancaFuncao, cKRetornoTrabalho, ckTodos}) {
        // The fifth box, i = 4, lands in row 1, column 1.
        tipos->addWidget(c, i / 3, i % 3);
        ++i;
    }
    // Column 3 holds no box; it takes up the spare width so that the three real columns stay
    // together on the left.
    tipos->setColumnStretch(3, 1);
    LigaBotao(ckTodos, this, &TfrmRelExameRealizado::ckTodosClick);
    Linha(QStringLiteral("Tipo de Exame"), tipos);

    rgAgrupar = new qv::ui::TRadioGroup(QStringLiteral(" Agrupar por "), this);
    rgAgrupar->setObjectName(QStringLiteral("rgAgrupar"));
    rgAgrupar->SetItems({QStringLiteral("Funcionário"), QStringLiteral("Exames")});
    rgAgrupar->SetColumns(2);
    rgAgrupar->SetItemIndex(PorFuncionario);
    Linha(QString(), rgAgrupar);
    chkExibirResultadoEntrega
        = new qv::ui::TCheckBox(QStringLiteral("Exibir status da entrega do resultado do exame"), this);
    chkExibirResultadoEntrega->setObjectName(QStringLiteral("chkExibirResultadoEntrega"));
    Linha(QString(), chkExibirResultadoEntrega);
    Monta();
    setMinimumWidth(640);
    empresa->proximo = rgbPeriodoExame;
    // Only the company's choice should be visible at first; without this call the four rows would
    // all be laid out as shown.
    ExibeDados();
}

void TfrmRelExameRealizado::FormShow(QObject* sender)
{
    TfrmDlgRelatorio::FormShow(sender);
    ExibeDados();
}

// Shows the choice of the selected scope and hides the others. A hidden edit keeps its text and
// code, so going back to a scope finds the earlier choice.
void TfrmRelExameRealizado::ExibeDados()
{
    // The company's button and edit are hidden one by one, as they come from TEscolhaEmpresa and
    // have no panel here.
    empresa->btnPesqEmpresa->setVisible(rgbEmpresa->isChecked());
    empresa->edtEmpresa->setVisible(rgbEmpresa->isChecked());
    pnlSetor->setVisible(rgbSetor->isChecked());
    pnlPostoTrabalho->setVisible(rgbPostoTrabalho->isChecked());
    pnlFuncionario->setVisible(rgbFuncionario->isChecked());
}

void TfrmRelExameRealizado::ckTodosClick()
{
    // Copies the state of the "all" box both ways: unticking it unticks the five types.
    for (QCheckBox* c : {ckAdmissional, ckPeriodico, ckDemissional, ckMudancaFuncao, cKRetornoTrabalho})
        c->setChecked(ckTodos->isChecked());
}

// A type's code is its position in the list below, from 1 to 5, so reordering the boxes there
// would change what the query asks for. Admissional and Demissional alone give "1, 3"; with
// nothing ticked the text is empty.
QString TfrmRelExameRealizado::TiposExame() const
{
    QStringList codigos;
    int codigo = 0;
    for (const QCheckBox* c : {ckAdmissional, ckPeriodico, ckDemissional, ckMudancaFuncao, cKRetornoTrabalho}) {
        ++codigo;
        if (c->isChecked())
            codigos << QString::number(codigo);
    }
    return codigos.join(QStringLiteral(", "));
}

// These numbers go to TIPOPARAMETRO and also select the heading and the code in imprime. They do
// not follow the order of the buttons on screen: the employee is 3 and the work post 4.
int TfrmRelExameRealizado::escopo() const
{
    if (rgbSetor->isChecked())
        return 2;
    if (rgbFuncionario->isChecked())
        return 3;
    if (rgbPostoTrabalho->isChecked())
        return 4;
    return 1;
}

void TfrmRelExameRealizado::btnPesqSetorClick()
{
    if (!MostraPesquisa(QStringLiteral("TfrmEmpSetorPesquisa"), this))
        return;
    qv::data::TClientDataSet* setores = LinhaConsulta(nc::cdsSetor::Nome);
    // A row must be current in the company dataset as well, though only the sector's name and code
    // are taken from it.
    if (!LinhaConsulta(nc::cdsEmpresa::Nome) || !setores)
        return;
    const nc::cdsSetor setor(setores);
    edtEmpSetor->setText(setor.SETOR()->AsString());
    qv::ui::SetTag(edtEmpSetor, setor.SETCODIGO()->AsInteger());
    rgbPeriodoExame->setFocus(Qt::TabFocusReason);
}

void TfrmRelExameRealizado::btnPesqPostoTrabalhoClick()
{
    if (!MostraPesquisa(QStringLiteral("TfrmPesqEmpPostoTrabalho"), this))
        return;
    qv::data::TClientDataSet* postos = LinhaConsulta(nc::cdsPesqPostoTrabalho::Nome);
    if (!postos)
        return;
    const nc::cdsPesqPostoTrabalho posto(postos);
    edtPostoTrabalho->setText(
        QString::number(posto.POSCODIGO()->AsInteger()) + QStringLiteral(" - ") + posto.POSNOME()->AsString());
    // The visible text also holds the code, but imprime reads it from the tag.
    qv::ui::SetTag(edtPostoTrabalho, posto.POSCODIGO()->AsInteger());
    rgbPeriodoExame->setFocus(Qt::TabFocusReason);
}

void TfrmRelExameRealizado::btnPesqFuncionarioClick()
{
    if (!MostraPesquisa(QStringLiteral("TfrmFuncionarioConsulta"), this))
        return;
    qv::data::TClientDataSet* funcionarios = LinhaConsulta(nc::cdsConsFuncionario::Nome);
    if (!funcionarios)
        return;
    const nc::cdsConsFuncionario fun(funcionarios);
    {
        // The check is made on the employee's own company. On "N" printing is disabled and the
        // edit keeps the employee chosen before; picking one whose company passes enables it
        // again.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        if (proxy.ValidaModulo(Sessao.NucCodigo, fun.EMPCODIGO()->AsInteger(), QStringLiteral("M"))
            == QLatin1String("N")) {
            MsgInformacao(QStringLiteral("Empresa sem acesso aos Serviços de Medicina !"));
            HabilitaImpressao(false);
            return;
        }
    }
    HabilitaImpressao(true);
    // Company and employee are separated by a single backslash, which needs two in the source.
    // This text becomes the report's heading.
    edtFuncionario->setText(fun.EMPRAZAOSOCIAL()->AsString() + QLatin1Char('\\') + fun.FUNNOME()->AsString());
    qv::ui::SetTag(edtFuncionario, fun.FUNCODIGO()->AsInteger());
    rgbPeriodoExame->setFocus(Qt::TabFocusReason);
}

void TfrmRelExameRealizado::Imprimir()
{
    imprime(QString(), true);
}

bool TfrmRelExameRealizado::ExaRealizado(bool pGerarPDF, const QString& caminhoArquivo, const QString& nomeArquivo)
{
    // The path is what picks the output: folder and file name joined for a PDF, none for the
    // preview. An empty result gives no message here, only false.
    return imprime(pGerarPDF ? QDir(caminhoArquivo).filePath(nomeArquivo) : QString(), false);
}

// Does the work for both kinds of call. The heading and variables are fixed first; the callback
// then opens the data, and its false stops the report when there are no rows. avisaVazio decides
// whether the user hears about that.
bool TfrmRelExameRealizado::imprime(const QString& pdf, bool avisaVazio)
{
    using C = nc::cdsRelExaRealizado::Campo;
    const int tipo = escopo();
    QString cabecalho;
    switch (tipo) {
    case 2:
        cabecalho = QStringLiteral("Empresa/Setor: ") + edtEmpSetor->text();
        break;
    case 3:
        cabecalho = QStringLiteral("Funcionario: ") + edtFuncionario->text();
        break;
    case 4:
        cabecalho = QStringLiteral("Posto de Trabalho: ") + edtPostoTrabalho->text();
        break;
    default:
        cabecalho = QStringLiteral("Empresa: ") + empresa->edtEmpresa->text();
        break;
    }
    const bool periodo = rgbPeriodoExame->isChecked();
    Modelo modelo{QStringLiteral("ExaRealizados.fr3"),
        {{QStringLiteral("Usuario"), Sessao.UsuNome}, {QStringLiteral("Cabecalho"), cabecalho},
            {QStringLiteral("Periodo"),
                periodo ? QStringLiteral("Período: ") + PeriodoTexto(QStringLiteral(" à ")) : QString()},
            {QStringLiteral("ImpResultEntrega"),
                chkExibirResultadoEntrega->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}},
        {}};
    const bool porExame = rgAgrupar->ItemIndex() == PorExames;
    // The page of the other grouping is hidden; the sort order further down has to match the page
    // that remains.
    modelo.paginasOcultas = {porExame ? QStringLiteral("pgExameRealizadoFun") : QStringLiteral("pgExameRealizadoExa")};
    return Visualiza(
        modelo,
        [&](TdmArqRelatorioFast* m) {
            const nc::cdsRelExaRealizado ds(m->cdsRelExaRealizado);
            Abre(ds, [&] {
                const auto p = ds.Params();
                p.TIPOPARAMETRO().SetAsInteger(tipo);
                // The four codes are emptied first and then just the one for the scope is set, so
                // no value from another scope or an earlier run restricts the query.
                p.EMPCODIGO().Clear();
                p.SETCODIGO().Clear();
                p.FUNCODIGO().Clear();
                p.POSCODIGO().Clear();
                switch (tipo) {
                case 2:
                    p.SETCODIGO().SetAsInteger(qv::ui::Tag(edtEmpSetor));
                    break;
                case 3:
                    p.FUNCODIGO().SetAsInteger(qv::ui::Tag(edtFuncionario));
                    break;
                case 4:
                    p.POSCODIGO().SetAsInteger(qv::ui::Tag(edtPostoTrabalho));
                    break;
                default:
                    p.EMPCODIGO().SetAsInteger(empresa->Codigo());
                    break;
                }
                // With the "all" box ticked this is 1, otherwise 2; the list of types is sent in
                // both cases.
                p.TIPOPARAMETRO2().SetAsInteger(ckTodos->isChecked() ? 1 : 2);
                p.TIPOEXAME().SetAsString(TiposExame());
                // Billing takes precedence: 3 when bFaturamento is set, whatever the radio buttons
                // say; otherwise 2 for a period and 1 for all exams. The dates are filled in even
                // for all exams.
                p.TIPOPARAMETRO1().SetAsInteger(bFaturamento ? 3 : (periodo ? 2 : 1));
                p.DATAINICIAL().SetAsDate(edtDataInicial->Date());
                p.DATAFINAL().SetAsDate(edtDataFinal->Date());
            });
            if (ds->IsEmpty()) {
                if (avisaVazio)
                    MsgInformacao(QStringLiteral("Não existem exames realizados a serem impressos."));
                return false;
            }
            // Sorted by the grouping's field first, so that the rows of one exam or one employee
            // stand together, and by the other field within it.
            ds->SetIndexFieldNames(porExame ? QString(C::EXANOMECOMERCIAL) + QLatin1Char(';') + QString(C::FUNNOME)
                                            : QString(C::FUNNOME) + QLatin1Char(';') + QString(C::EXANOMECOMERCIAL));
            return true;
        },
        pdf);
}

// Runs the report for a caller that has no form: it makes one, fills in the controls as a user
// would, prints and lets the form go. The outcome goes back in c.bGerado.
bool TfrmRelExameRealizado::ExaRealizadoContrato(qv::contratos::documentos::ExaRealizado& c)
{
    auto form = std::make_unique<TfrmRelExameRealizado>();
    // Shown and hidden before anything is filled in, so that what the form does on showing cannot
    // overwrite the caller's values.
    form->show();
    form->hide();
    form->rgbEmpresa->setChecked(true);
    form->ExibeDados();
    // Stands in for the company search, which would write both: the text is used in the heading
    // and the tag carries the code.
    form->empresa->edtEmpresa->setText(QString::number(c.EMPCODIGO) + QStringLiteral(" - ") + c.EMPRAZAOSOCIAL);
    qv::ui::SetTag(form->empresa->edtEmpresa, c.EMPCODIGO);
    form->rgbPeriodoExame->setChecked(true);
    form->edtDataInicial->SetDate(c.DATAINICIAL);
    form->edtDataFinal->SetDate(c.DATAFINAL);
    form->bFaturamento = c.bFaturamento;
    form->rgAgrupar->SetItemIndex(PorExames);
    // Setting the box in code does not run its click handler, so it is called to tick the five
    // types as well.
    form->ckTodos->setChecked(true);
    form->ckTodosClick();
    // With bImprimir the report is previewed and an empty result is announced; otherwise it runs
    // silently, as a PDF or a preview according to pGerarPDF.
    c.bGerado = c.bImprimir ? form->imprime(QString(), true)
                            : form->ExaRealizado(c.pGerarPDF, c.caminhoArquivo, c.nomeArquivo);
    form->close();
    // True whatever the outcome, so a caller has to look at c.bGerado to learn whether a report
    // came out.
    return true;
}
