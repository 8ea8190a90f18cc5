/*
 * Prints a company's yearly exam report and then files a PDF copy of it. Imprimir opens the exam
 * rows and the company, asks the server for the coordinating physician and previews the template;
 * the callback passed to Visualiza writes and attaches the PDF. The physician's code must be
 * obtained first, because it selects the signature row and later goes with the attachment.
 */
#include "documents/relatorios/relanual.h"

#include "core/arquivos/armazenamento.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/armazenamento.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "platform/ui/controls.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"

#include <QDir>
#include <QFile>

namespace nc = catalogo::ArqConsulta;
namespace ne = catalogo::ArqAdmCadEmpresa;

namespace {

const QString kArquivoAnual = QStringLiteral("RelAnual.pdf");

} // namespace

TfrmRelAnual::TfrmRelAnual(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelAnual", QStringLiteral("Relatório Anual de Exames"), 1)
{
    TEscolhaEmpresa::Opcoes op;
    op.modulo = ChecaModulo::MedicinaRecusa;
    op.avisoModulo = Aviso::ErroAtencao;
    empresa = new TEscolhaEmpresa(this, op);
    posto = new TEscolhaPosto(this, empresa);
    empresa->proximo = posto->btnPesqPosto;
    Periodo(365, 0);
    Monta();
}

QString TfrmRelAnual::Descricao(const QDate& inicio, const QDate& fim)
{
    // Only the years count: 01/03/2020 to 31/12/2020 ends in "2020", while 15/06/2020 to
    // 14/06/2021 ends in "2020 á 2021".
    QString d = QStringLiteral("Relatório Anual - ") + QString::number(inicio.year());
    if (inicio.year() != fim.year())
        d += QStringLiteral(" á ") + QString::number(fim.year());
    return d;
}

QString TfrmRelAnual::PastaTrabalho()
{
    // Qt's own temporary path serves when TEMP is unset or empty.
    QString temp = qEnvironmentVariable("TEMP");
    if (temp.isEmpty())
        temp = QDir::tempPath();
    // A new GUID per call keeps prints apart, since the PDF inside has the same fixed name each
    // time.
    const QString pasta = QDir(temp).filePath(NomeArquivoSeguro(NovoGuid()));
    // mkpath also creates missing parents. On failure the exception leaves Imprimir before the
    // preview, so nothing is shown or filed.
    if (!QDir().mkpath(pasta))
        throw qv::data::EDatabaseError(QStringLiteral("Erro na criação do arquivo!"));
    return pasta;
}

void TfrmRelAnual::Imprimir()
{
    using C = nc::cdsRelAnual::Campo;
    // Both a positive code and a non-blank name are needed; otherwise the print ends without a
    // message.
    const int codigo = empresa->Codigo();
    if (codigo <= 0 || empresa->edtEmpresa->text().trimmed().isEmpty())
        return;
    const QDate inicio = edtDataInicial->Date(), fim = edtDataFinal->Date();
    const nc::cdsRelAnual anual = nc::cdsRelAnual::De(dmArqConsulta);
    Abre(anual, [&] {
        anual.Params().DATAINICIAL().SetAsDate(inicio);
        anual.Params().DATAFINAL().SetAsDate(fim);
        anual.Params().EMPCODIGO().SetAsInteger(codigo);
        anual.Params().POSCODIGO().SetAsInteger(posto->Codigo());
    });
    // Tested before the other queries, the server call and the folder, so an empty period leaves
    // no folder behind.
    if (Vazio(anual, QStringLiteral("Não existee exames para exibir!")))
        return;
    // Keeps the rows of a post together, within it those of a sector, and then orders them by exam
    // name.
    anual->SetIndexFieldNames(
        QString(C::POSNOME) + QLatin1Char(';') + QString(C::SETNOME) + QLatin1Char(';') + QString(C::EXANOMECOMERCIAL));
    const ne::cdsEmpresa emp(DataSetRelatorio(QStringLiteral("dmArqAdmCadEmpresa"), ne::cdsEmpresa::Nome));
    Abre(emp, [&] {
        emp.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        emp.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
        emp.Params().TIPOPARAMETRO().SetAsInteger(3);
        emp.Params().EMPCODIGO().SetAsInteger(codigo);
    });
    // The coordinating physician signs the report.
    int medico = 0;
    QString responsavel;
    {
        // The call fills medico and responsavel, which are declared outside the block because the
        // signature, the template variables and the attachment use them; the proxy itself ends
        // with the block.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        proxy.MedicoCoordenador(codigo, Sessao.NucCodigo, 0, medico, responsavel);
    }
    const nc::cdsRAProvider assinatura = nc::cdsRAProvider::De(dmArqConsulta);
    Abre(assinatura, [&] { assinatura.Params().PROCODIGO().SetAsInteger(medico); });
    const QString pasta = PastaTrabalho();
    Modelo modelo{QStringLiteral("RelAnual.fr3"),
        {{QStringLiteral("Periodo"), PeriodoTexto()}, {QStringLiteral("Usuario"), Sessao.UsuNome},
            {QStringLiteral("EmpRazaoSocial"), empresa->edtEmpresa->text()},
            {QStringLiteral("EmpCnpj"), FormataCNPJ(emp.EMPCNPJ()->AsString())},
            {QStringLiteral("Responsavel"), responsavel}},
        {}};
    // After the preview: the same report as a PDF, filed in the company's
    // documents as one the physician signs (type 4, his code as the reference).
    Visualiza(modelo, {}, {}, [&](TdmArqRelatorioFast* m) {
        // The callback holds Imprimir's locals by reference, so it must run before Visualiza
        // returns.
        const QString arquivo = QDir(pasta).filePath(kArquivoAnual);
        if (QFile::exists(arquivo))
            QFile::remove(arquivo);
        // The PDF has to be written before the attachment, which receives only its folder and
        // name.
        m->ExecutaRelatorio(QStringLiteral("P"), arquivo);
        AnexarArquivoEmpresa(Descricao(inicio, fim), kArquivoAnual, pasta, QStringLiteral("RelAnual.zip"), codigo, 4,
            false, true, medico);
    });
}
