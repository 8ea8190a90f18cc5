/*
 * Turns the notes of the list into rows of ready-formatted text and runs them through a report
 * template, ending in a PDF file or on the printer. ImprimeDANFSe drives it: it checks its input,
 * loads the template, fills one dataset with a row per note, registers that dataset as "dsNFSe",
 * sets the logo and municipality variables, and then produces the output. Column names and row
 * values come from two separate functions that are tied only by position. Numbers, dates and
 * yes/no flags become text before they reach the dataset, so the template receives strings.
 */
#include "finance/nfse/componente/danfse.h"

#include "platform/data/dataset.h"
#include "platform/report/report.h"

#include <QFileInfo>

namespace qv::finance::nfse::componente {

namespace {

// Rounds or pads to two decimals first, then writes with a decimal comma and a point as the
// thousands separator.
QString valor(const Decimal& v)
{
    return v.rescaled(2).toText(QLatin1Char(','), QLatin1Char('.'), false, true);
}

// Drops everything but digits before measuring the length, so input that is already punctuated
// gives the same result. 14 digits are laid out as a CNPJ ("12345678000195" gives
// "12.345.678/0001-95") and 11 as a CPF ("12345678901" gives "123.456.789-01"). Any other length,
// including empty, returns the text as it came, not the stripped digits.
QString documento(const QString& numero)
{
    QString d;
    for (const QChar c : numero)
        if (c.isDigit())
            d += c;
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    return numero;
}

// An invalid date, such as one never filled in, prints as an empty cell.
QString data(const QDateTime& d, bool hora)
{
    if (!d.isValid())
        return {};
    return d.toString(hora ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// The order here is a contract with LinhaDANFSe, which returns bare values without names: a column
// added, removed or moved here needs the same change there, or the later values land under the
// wrong names.
QStringList ColunasDANFSe()
{
    return {QStringLiteral("Numero"), QStringLiteral("CodigoVerificacao"), QStringLiteral("DataEmissao"),
        QStringLiteral("RpsNumero"), QStringLiteral("RpsSerie"), QStringLiteral("RpsData"),
        QStringLiteral("PrestadorRazaoSocial"), QStringLiteral("PrestadorCnpj"),
        QStringLiteral("PrestadorInscricaoMunicipal"), QStringLiteral("TomadorRazaoSocial"),
        QStringLiteral("TomadorCnpj"), QStringLiteral("TomadorInscricaoMunicipal"), QStringLiteral("TomadorEndereco"),
        QStringLiteral("TomadorMunicipio"), QStringLiteral("Discriminacao"), QStringLiteral("ItemListaServico"),
        QStringLiteral("CodigoTributacaoMunicipio"), QStringLiteral("MunicipioPrestacao"),
        QStringLiteral("ValorServicos"), QStringLiteral("ValorDeducoes"), QStringLiteral("DescontoIncondicionado"),
        QStringLiteral("DescontoCondicionado"), QStringLiteral("BaseCalculo"), QStringLiteral("Aliquota"),
        QStringLiteral("ValorIss"), QStringLiteral("IssRetido"), QStringLiteral("ValorPis"),
        QStringLiteral("ValorCofins"), QStringLiteral("ValorInss"), QStringLiteral("ValorIr"),
        QStringLiteral("ValorCsll"), QStringLiteral("OutrasRetencoes"), QStringLiteral("ValorLiquidoNfse"),
        QStringLiteral("OptanteSimplesNacional"), QStringLiteral("Cancelada")};
}

// Builds one row in the exact order of ColunasDANFSe.
QVariantList LinhaDANFSe(const TDocNFSe& n, const TConfiguracoes& cfg)
{
    const auto& v = n.Servico.Valores;
    const auto& e = n.Tomador.Endereco;
    // Blank parts are skipped so that no stray comma is left: "Rua A", "10", "" and "Centro" give
    // "Rua A, 10, Centro".
    QStringList endereco;
    for (const QString& parte : {e.Endereco, e.Numero, e.Complemento, e.Bairro})
        if (!parte.trimmed().isEmpty())
            endereco << parte.trimmed();
    // Starts from the municipality's code, not its name, so the cell reads like "3550308 - SP
    // CEP 01001000".
    QString municipio = e.CodigoMunicipio;
    if (!e.UF.isEmpty())
        municipio += QStringLiteral(" - ") + e.UF;
    if (!e.CEP.isEmpty())
        municipio += QStringLiteral("   CEP ") + e.CEP;
    // The issuer's name comes from the configuration, while its CNPJ and municipal registration
    // come from the note itself.
    QString razaoPrestador = cfg.Geral.Emitente.RazSocial;
    return {n.Numero, n.CodigoVerificacao, data(n.DataEmissaoNfse, true), n.IdentificacaoRps.Numero,
        n.IdentificacaoRps.Serie, data(n.DataEmissaoRps, false), razaoPrestador, documento(n.Prestador.Cnpj),
        n.Prestador.InscricaoMunicipal, n.Tomador.RazaoSocial, documento(n.Tomador.IdentificacaoTomador.CpfCnpj),
        n.Tomador.IdentificacaoTomador.InscricaoMunicipal, endereco.join(QStringLiteral(", ")), municipio,
        n.Servico.Discriminacao, n.Servico.ItemListaServico, n.Servico.CodigoTributacaoMunicipio,
        n.Servico.CodigoMunicipio, valor(v.ValorServicos), valor(v.ValorDeducoes), valor(v.DescontoIncondicionado),
        valor(v.DescontoCondicionado), valor(v.BaseCalculo),
        v.Aliquota.rescaled(2).toText(QLatin1Char(','), QLatin1Char('.'), false, false) + QStringLiteral("%"),
        valor(v.ValorIss), v.IssRetido == stRetencao ? QStringLiteral("Sim") : QStringLiteral("Não"), valor(v.ValorPis),
        valor(v.ValorCofins), valor(v.ValorInss), valor(v.ValorIr), valor(v.ValorCsll), valor(v.OutrasRetencoes),
        valor(v.ValorLiquidoNfse), n.OptanteSimplesNacional ? QStringLiteral("Sim") : QStringLiteral("Não"),
        n.Cancelada ? QStringLiteral("Sim") : QStringLiteral("Não")};
}

void ImprimeDANFSe(const TDANFSe& danfse, const TNotasFiscais& notas, const TConfiguracoes& cfg)
{
    // Both checks and the template load come before the caller's dataset is touched, so a failure
    // here leaves its contents as they were.
    if (notas.Count() == 0)
        throw ENFSeException(QStringLiteral("Nenhuma NFS-e carregada para a impressão."));
    if (!QFileInfo(danfse.Relatorio).isFile())
        throw ENFSeException(QStringLiteral("Modelo do DANFSe não encontrado: %1").arg(danfse.Relatorio));
    // Declared before the report, and so destroyed after it, because the report is handed a
    // pointer to it.
    qv::report::MemoryDataSet ds(ColunasDANFSe());
    qv::report::Report rep;
    rep.loadFromFile(danfse.Relatorio);
    if (qv::data::TClientDataSet* cds = danfse.DataSet) {
        if (cds->Active())
            cds->Close();
        // The old field definitions must go before the new ones are added, and CreateDataSet comes
        // after both because it builds the dataset from them.
        cds->FieldDefs().Clear();
        for (const QString& coluna : ColunasDANFSe())
            cds->FieldDefs().Add(qv::data::fieldDef(coluna, qv::data::FieldType::String, 2000));
        cds->CreateDataSet();
        for (int i = 0; i < notas.Count(); ++i)
            cds->AppendRecord(LinhaDANFSe(notas.Items(i).NFSe, cfg));
        // Appending leaves the cursor on the last note, so it is moved back to the first. The
        // dataset stays open and filled after the return.
        cds->First();
        rep.registerDataSet(QStringLiteral("dsNFSe"), cds);
    } else {
        for (int i = 0; i < notas.Count(); ++i)
            ds.appendRow(LinhaDANFSe(notas.Items(i).NFSe, cfg));
        rep.registerDataSet(QStringLiteral("dsNFSe"), &ds);
    }
    // A logo path that is not an existing file becomes empty text, so both variables are still set
    // for the template.
    const auto arquivo = [](const QString& f) { return QFileInfo(f).isFile() ? f : QString(); };
    rep.setVariable(QStringLiteral("LogoPrestador"), qv::report::Report::quoted(arquivo(danfse.Logo)));
    rep.setVariable(QStringLiteral("LogoPrefeitura"), qv::report::Report::quoted(arquivo(danfse.LogoPrefeitura)));
    const QString municipio = cfg.Geral.Municipio.nome.isEmpty()
        ? QString()
        : cfg.Geral.Municipio.nome + QStringLiteral(" - ") + cfg.Geral.Municipio.uf;
    rep.setVariable(QStringLiteral("Municipio"), qv::report::Report::quoted(municipio));
    // A PDF path replaces printing altogether: the return keeps the job from reaching the printer
    // as well.
    if (!danfse.ArquivoPDF.isEmpty()) {
        qv::report::PdfOptions o;
        o.title = QStringLiteral("DANFSe");
        rep.exportPdf(danfse.ArquivoPDF, o);
        return;
    }
    qv::report::PrintOptions o;
    o.showDialog = false;
    rep.print(o);
}

} // namespace qv::finance::nfse::componente
