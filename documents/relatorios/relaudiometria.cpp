/*
 * Holds the dialogs that collect filters for the audiometry reports, open a query of the shared
 * dmArqConsulta with them and show the result. The two audiometry lists share a base dialog that
 * builds the company, provider and period fields and fills the common parameters. One list goes on
 * to a chart dialog created by name, the other to a report template. The conducts dialog stands
 * apart, with its own search button and its own parameter coding. Rows are passed on through the
 * open data set, not as arguments.
 */
#include "documents/relatorios/relaudiometria.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScopeGuard>

namespace nc = catalogo::ArqConsulta;

namespace {

// Company options shared by both audiometry lists: the code can be typed, and the medicine module
// is checked.
TEscolhaEmpresa::Opcoes opcoesAudio()
{
    TEscolhaEmpresa::Opcoes op;
    op.modulo = ChecaModulo::Medicina;
    op.codigo = true;
    op.avisoCodigo = Aviso::ErroAtencao;
    return op;
}

} // namespace

// Builds the common fields and chains the focus from company to provider to initial date. Monta is
// left to the derived constructors, which call it once this one has finished.
TfrmDlgRelAudio::TfrmDlgRelAudio(QWidget* parent, const char* objeto, const QString& titulo)
    : TfrmDlgRelatorio(parent, objeto, titulo, 1)
{
    empresa = new TEscolhaEmpresa(this, opcoesAudio());
    prestador = new TEscolhaPrestador(this, true);
    Periodo(0, 0);
    empresa->proximo = prestador->edtProCodigo;
    prestador->proximo = edtDataInicial;
}

// A template because the two lists have different parameter types with the same accessors; it can
// stay in this file since both uses are here. With provider 12 and no company, TIPOPARAMETRO1 is 2
// with PROCODIGO 12, and TIPOPARAMETRO2 is 1 with EMPCODIGO 0.
template <typename Parametros> void TfrmDlgRelAudio::Filtros(const Parametros& p) const
{
    p.NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    p.DATAINICIAL().SetAsDate(edtDataInicial->Date());
    p.DATAFINAL().SetAsDate(edtDataFinal->Date());
    p.TIPOPARAMETRO1().SetAsInteger(prestador->Codigo() > 0 ? 2 : 1);
    p.PROCODIGO().SetAsInteger(prestador->Codigo());
    p.TIPOPARAMETRO2().SetAsInteger(empresa->Codigo() > 0 ? 2 : 1);
    p.EMPCODIGO().SetAsInteger(empresa->Codigo());
}

TfrmDlgRelAudioComGrafico::TfrmDlgRelAudioComGrafico(QWidget* parent)
    : TfrmDlgRelAudio(parent, "frmDlgRelAudioComGrafico", QStringLiteral("Audiometrias com Gráfico"))
{
    Monta();
    btnImprimir->setText(QStringLiteral("Consultar"));
}

void TfrmDlgRelAudioComGrafico::Imprimir()
{
    prestador->edtProCodigo->setFocus(Qt::OtherFocusReason);
    const nc::cdsAudioGrafico lista = nc::cdsAudioGrafico::De(dmArqConsulta);
    Abre(lista, [&] {
        Filtros(lista.Params());
        // Set here and not in Filtros, which holds only what both lists take.
        lista.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    });
    // The dialog is created by its registered name and receives only a parent; the rows wait for
    // it in the set opened above. A null result means the screen is not available, and the user is
    // told so.
    std::unique_ptr<QDialog> dlg = qv::core::CriaTela(QStringLiteral("TfrmDlgImpAudiometriaGrafico"), this);
    if (!dlg) {
        MsgInformacao(qv::core::RecursoIndisponivel(QStringLiteral("TfrmDlgImpAudiometriaGrafico")));
        return;
    }
    dlg->exec();
}

TfrmDlgRelAudioSemGrafico::TfrmDlgRelAudioSemGrafico(QWidget* parent)
    : TfrmDlgRelAudio(parent, "frmDlgRelAudioSemGrafico", QStringLiteral("Relatório de Audiometria sem Gráfico"))
{
    Monta();
}

// Opens the list with the common filters and stops with a message when it has no rows, so the
// template is never shown empty.
void TfrmDlgRelAudioSemGrafico::Imprimir()
{
    const nc::cdsAudioSemGrafico lista = nc::cdsAudioSemGrafico::De(dmArqConsulta);
    Abre(lista, [&] { Filtros(lista.Params()); });
    if (Vazio(lista, QStringLiteral("Não há dados para exibir com os filtros informados. Verifique !")))
        return;
    Visualiza({QStringLiteral("Audiometria.fr3"),
        {{QStringLiteral("Usuario"), Sessao.UsuNome}, {QStringLiteral("Periodo"), PeriodoTexto(QStringLiteral(" à "))}},
        {}});
}

TfrmRelAudiometriaConduta::TfrmRelAudiometriaConduta(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelAudiometriaConduta", QStringLiteral("Relatórios - Condutas Audiométricas"), 1)
{
    empresa = new TEscolhaEmpresa(this, {});
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    btnPesqConduta = BotaoPesquisa(this, "btnPesqConduta", QStringLiteral("Pesquisar conduta"));
    LigaBotao(ComoBotao(btnPesqConduta), this, &TfrmRelAudiometriaConduta::btnPesqCondutaClick);
    edtConduta = EditEscolha(this, "edtConduta");
    l->addWidget(btnPesqConduta);
    l->addWidget(edtConduta, 1);
    Linha(QStringLiteral("Conduta"), l);
    Periodo(30, 0);
    Monta();
    empresa->proximo = btnPesqConduta;
}

// Cancelling the search, or a search without a row, leaves the previous conduct in place.
// Otherwise the description goes into the edit and the code into its tag, which is what Imprimir
// filters by.
void TfrmRelAudiometriaConduta::btnPesqCondutaClick()
{
    if (!MostraPesquisa(QStringLiteral("TfrmCondutaPesquisa"), this))
        return;
    qv::data::TClientDataSet* linha = LinhaConsulta(nc::cdsConduta::Nome);
    if (!linha)
        return;
    const nc::cdsConduta conduta(linha);
    edtConduta->setText(conduta.CDODESCRICAO()->AsString());
    // Brings the start of a long description into view.
    edtConduta->setCursorPosition(0);
    qv::ui::SetTag(edtConduta, conduta.CDOCODIGO()->AsInteger());
    edtDataInicial->setFocus(Qt::TabFocusReason);
}

// The kinds are coded the other way round from Filtros: here 1 means chosen and 2 means all. With
// conduct 5 and no company, TP is 2, TP1 is 1 and CDOCODIGO is 5.
void TfrmRelAudiometriaConduta::Imprimir()
{
    const nc::cdsRelAudioConduta lista = nc::cdsRelAudioConduta::De(dmArqConsulta);
    const int conduta = qv::ui::Tag(edtConduta);
    Abre(lista, [&] {
        const auto p = lista.Params();
        p.NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        p.EMPCODIGO().SetAsInteger(empresa->Codigo());
        p.CDOCODIGO().SetAsInteger(conduta);
        p.USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
        p.TP().SetAsInteger(empresa->Codigo() > 0 ? 1 : 2);
        p.TP1().SetAsInteger(conduta > 0 ? 1 : 2);
        // The whole of the final day.
        p.DATAINICIAL().SetAsDateTime(QDateTime(edtDataInicial->Date(), QTime(0, 0)));
        // For a period from 1 to 10 March this sends 10 March 23:59:59; midnight would end the
        // period as its last day begins.
        p.DATAFINAL().SetAsDateTime(QDateTime(edtDataFinal->Date(), QTime(23, 59, 59)));
    });
    if (Vazio(lista, QStringLiteral("Sem dados para exibir")))
        return;
    Visualiza({QStringLiteral("AudiometriaConduta.fr3"),
        {{QStringLiteral("Periodo"), PeriodoTexto()}, {QStringLiteral("Usuario"), Sessao.UsuNome},
            {QStringLiteral("EmpRazaoSocial"), empresa->edtEmpresa->text()}},
        {}});
}
