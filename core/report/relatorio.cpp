/*
 * Finds a template or model row through the datasets of the registered data modules and leaves its
 * bytes as a file in the temporary folder, with the path handed back in pCaminho. The three model
 * loaders share one helper, which falls back to CarregaRelatorio with a standard template name
 * when the model has no row or a blank path. Both routes end in gravaNaPastaTemporaria, which
 * cleans the name before writing. A missing dataset or a failed write throws, while a template
 * that is not found only shows a message and leaves pCaminho untouched, so callers should pass it
 * in empty.
 */
#include "core/report/relatorio.h"

#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqMain.h"
#include "core/report/vinculos.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/io/ioerror.h"

#include <QFile>
#include <QSaveFile>

using qv::data::FieldType;
using qv::data::TClientDataSet;

namespace {

TClientDataSet* dataSet(const QString& modulo, const QString& nome)
{
    TClientDataSet* ds = DataSetDoModulo(modulo, nome);
    // Throwing here lets the callers use the pointer without a check of their own.
    if (!ds)
        throw qv::data::EDatabaseError(QStringLiteral("%1.%2 não está disponível").arg(modulo, nome));
    return ds;
}

// The parameter of that name, made when the set was built without it.
qv::data::TParam& param(TClientDataSet* ds, const QString& nome, FieldType tipo)
{
    if (qv::data::TParam* p = ds->Params().FindParam(nome))
        return *p;
    return ds->Params().CreateParam(tipo, nome);
}

// Writes the bytes to the temporary folder under the name; the older file is replaced.
QString gravaNaPastaTemporaria(const QString& nome, const QByteArray& conteudo)
{
    // The name comes from a server row, so its folder part must not decide where the file goes:
    // "C:\Modelos\ASO.fr3" is written as "ASO.fr3".
    const QString arquivo = NomeArquivoRelatorio(nome);
    if (arquivo.isEmpty())
        throw qv::io::IoError(QStringLiteral("Nome de relatório inválido: \"%1\"").arg(nome));
    // Plain concatenation, which relies on PastaTemporaria() ending in a separator.
    const QString caminho = PastaTemporaria() + arquivo;
    if (QFile::exists(caminho) && !QFile::remove(caminho))
        throw qv::io::IoError(QStringLiteral("Não foi possível substituir o arquivo %1").arg(caminho));
    QSaveFile f(caminho);
    // QSaveFile writes to a temporary file and puts it at the final path only on commit(), so a
    // short write never leaves a truncated template there.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw qv::io::IoError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
    return caminho;
}

// A document's template: the núcleo's model of that code from the query module's
// set of its kind (Modelos: the set's typed names), else the standard template.
template <typename Modelos> void carregaModelo(const QString& padrao, int pModelo, int pNucleo, QString& pCaminho)
{
    using P = typename Modelos::Param;
    const Modelos cds(dataSet(QStringLiteral("dmArqConsulta"), Modelos::Nome));
    // Parameters are set while the set is closed, so that Open() fetches with the new values.
    cds->Close();
    param(cds, P::NUCCODIGO, FieldType::Integer).SetAsInteger(pNucleo);
    param(cds, P::MODCODIGO, FieldType::Integer).SetAsInteger(pModelo);
    cds->Open();
    if (!cds->IsEmpty()) {
        // A row whose path is only spaces counts as having no template of its own and goes on to
        // the standard one.
        const QString origem = cds.MODCAMINHO()->AsString().trimmed();
        if (!origem.isEmpty()) {
            pCaminho = gravaNaPastaTemporaria(origem, cds.MODFORMULARIO()->AsBytes());
            return;
        }
    }
    CarregaRelatorio(padrao, pNucleo, pCaminho);
}

} // namespace

QString NomeArquivoRelatorio(const QString& nome)
{
    QString n = nome.trimmed();
    // The later separator wins and a missing one gives -1: "a/b\c.fr3" has them at 1 and 3, so
    // "c.fr3" is kept.
    const int corte = int(std::max(n.lastIndexOf(QLatin1Char('/')), n.lastIndexOf(QLatin1Char('\\'))));
    if (corte >= 0)
        n = n.mid(corte + 1);
    QString limpo;
    for (const QChar c : n) {
        if (c.unicode() < 32 || QStringLiteral("<>:\"|?*").contains(c))
            continue;
        limpo += c;
    }
    // Dropping characters can expose spaces at the ends: "ASO.fr3 ?" is "ASO.fr3 " by now.
    limpo = limpo.trimmed();
    // These two pass the character test but name folders, so they count as no name.
    if (limpo == QLatin1String(".") || limpo == QLatin1String(".."))
        return {};
    return limpo;
}

void CarregaRelatorio(const QString& pRelatorio, int pNucleo, QString& pCaminho)
{
    using R = catalogo::ArqMain::cdsRelatorio;
    const R cds(dataSet(QStringLiteral("dmArqMain"), R::Nome));
    // The server answers the rows of the name, whatever their núcleo; which rows a
    // session may see is the server's business.
    cds->Close();
    // The set is shared and a successful call leaves its núcleo filter on, which would hide rows
    // of the next answer.
    cds->SetFiltered(false);
    cds->SetFilter(QString());
    param(cds, R::Param::TIPOPARAMETRO, FieldType::Integer).SetAsInteger(1);
    param(cds, R::Param::RELNOME, FieldType::String).SetAsString(pRelatorio);
    cds->Open();

    // The núcleo's own row; without one, the first row the server returned.
    cds->SetFilter(R::Campo::NUCCODIGO + QLatin1Char('=') + QString::number(pNucleo));
    cds->SetFiltered(true);
    // With pNucleo 5 and rows of núcleos 2 and null, the filter hides both; lifting it brings the
    // whole answer back.
    if (cds->IsEmpty()) {
        cds->SetFiltered(false);
        cds->SetFilter(QString());
    }
    // True only when the server returned no row at all for the name.
    if (cds->IsEmpty()) {
        MsgInformacao(QStringLiteral("Relatório ") + pRelatorio + QStringLiteral(" Inválido"));
        return;
    }
    cds->First();
    pCaminho = gravaNaPastaTemporaria(cds.RELNOME()->AsString(), cds.RELRELATORIO()->AsBytes());
}

QString CarregaRelatorio(const QString& pRelatorio, int pNucleo)
{
    QString caminho;
    CarregaRelatorio(pRelatorio, pNucleo, caminho);
    return caminho;
}

void CarregaModeloLaudo(int pModelo, int pNucleo, QString& pCaminho)
{
    carregaModelo<catalogo::ArqConsulta::cdsModeloLaudo>(
        QStringLiteral("InsalubPericulo.fr3"), pModelo, pNucleo, pCaminho);
}

void CarregaModeloPPRA(int pModelo, int pNucleo, QString& pCaminho)
{
    carregaModelo<catalogo::ArqConsulta::cdsModeloPPRA>(QStringLiteral("PPRA.fr3"), pModelo, pNucleo, pCaminho);
}

void CarregaModeloPCMSO(int pModelo, int pNucleo, QString& pCaminho)
{
    carregaModelo<catalogo::ArqConsulta::cdsModeloPCMSO>(QStringLiteral("PCMSO.fr3"), pModelo, pNucleo, pCaminho);
}
