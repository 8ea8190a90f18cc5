/*
 * Takes companies from a spreadsheet and writes them to the server row by row, the company first
 * and then its post, because the post needs the code the company has after its save. importa
 * checks the file and the required headers and gives linha to a LacoImportacao as its row step;
 * linha finds or appends the records and escreve fills them from two column tables. The same
 * tables supply the headers that are mapped, so reading and writing stay in step. An error in a
 * row travels up to importa, which cancels the open edit and turns it into text for the caller.
 */
#include "registry/importacao/importacaocliente.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"

#include "core/util/planilha.h"
#include "platform/sys/error.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

namespace empresasCliente = catalogo::ArqAdmCadEmpresa;
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardItemModel>

namespace qv::registry::importacao::importacaocliente {

namespace {

using qv::data::TClientDataSet;

// How a cell becomes a field value. Texto and Digitos can give null, which clears the field; Grau
// and Tipo fall back to 1 instead, so they never clear it.
enum class Conversao { Texto, Digitos, Grau, Tipo };

struct ColunaEmpresa {
    const char* cabecalho;
    // One cell may feed several fields: the address columns write the same value to the LOC, COR
    // and COB fields.
    QStringList campos;
    Conversao conversao;
};

const QVector<ColunaEmpresa>& colunasEmpresa()
{
    using C = empresasCliente::cdsEmpresa::Campo;
    // Built on the first call and then shared by reference. The headers are UTF-8 bytes, so they
    // have to be read with fromUtf8 to match the sheet's accented titles.
    static const QVector<ColunaEmpresa> c = {
        {"Razão Social", {C::EMPRAZAOSOCIAL}, Conversao::Texto},
        {"Fantasia", {C::EMPFANTASIA}, Conversao::Texto},
        {"Tipo Telefone", {C::EMPTIPOFONE}, Conversao::Texto},
        {"DDD", {C::EMPDDD}, Conversao::Digitos},
        {"Telefone", {C::EMPTELEFONE}, Conversao::Digitos},
        {"CNPJ", {C::EMPCNPJ}, Conversao::Digitos},
        {"Inscrição Estadual", {C::EMPINSCESTADUAL}, Conversao::Digitos},
        {"Inscrição Municipal", {C::EMPINSCMUNICIPAL}, Conversao::Digitos},
        {"Responsável", {C::EMPRESPJURIDICO}, Conversao::Texto},
        {"Cargo Responsável", {C::EMPCARGORESPJURIDICO}, Conversao::Texto},
        {"Site", {C::EMPSITE}, Conversao::Texto},
        {"CNAE", {C::CNACODIGO}, Conversao::Texto},
        {"Grau de Risco", {C::EMPGRAURISCO}, Conversao::Grau},
        {"Tipo de Empresa", {C::TPEEMPRESA}, Conversao::Tipo},
        {"CEP", {C::EMPENDCEPLOC, C::EMPENDCEPCOR, C::EMPENDCEPCOB}, Conversao::Digitos},
        {"Tipo Endereço", {C::EMPENDTIPOLOC, C::EMPENDTIPOCOR, C::EMPENDTIPOCOB}, Conversao::Texto},
        {"Endereço", {C::EMPENDLOC, C::EMPENDCOR, C::EMPENDCOB}, Conversao::Texto},
        {"Número", {C::EMPENDNUMEROLOC, C::EMPENDNUMEROCOR, C::EMPENDNUMEROCOB}, Conversao::Texto},
        {"Complemento", {C::EMPENDCOMPLOC, C::EMPENDCOMPCOR, C::EMPENDCOMPCOB}, Conversao::Texto},
        {"Bairro", {C::EMPENDBAIRROLOC, C::EMPENDBAIRROCOR, C::EMPENDBAIRROCOB}, Conversao::Texto},
        {"Cidade", {C::EMPENDCIDADELOC, C::EMPENDCIDADECOR, C::EMPENDCIDADECOB}, Conversao::Texto},
        {"Estado", {C::EMPENDESTADOLOC, C::EMPENDESTADOCOR, C::EMPENDESTADOCOB}, Conversao::Texto},
    };
    return c;
}

const QVector<ColunaEmpresa>& colunasPosto()
{
    using C = empresasCliente::cdsPostoTrabalho::Campo;
    static const QVector<ColunaEmpresa> c = {
        {"Posto CNPJ", {C::POSCNPJ}, Conversao::Texto},
        {"Posto Nome", {C::POSNOME}, Conversao::Texto},
        {"Posto CEP", {C::POSCEP}, Conversao::Digitos},
        {"Posto Tipo Endereço", {C::POSENDTIPO}, Conversao::Texto},
        {"Posto Endereço", {C::POSENDERECO}, Conversao::Texto},
        {"Posto Número", {C::POSENDNUMERO}, Conversao::Texto},
        {"Posto Complemento", {C::POSCOMPLEMENTO}, Conversao::Texto},
        {"Posto Bairro", {C::POSBAIRRO}, Conversao::Texto},
        {"Posto Cidade", {C::POSCIDADE}, Conversao::Texto},
        {"Posto Estado", {C::POSESTADO}, Conversao::Texto},
    };
    return c;
}

// Writes the columns of the row into the current record: every column for a new
// record; for a stored one, only the columns the sheet has.
void escreve(
    TClientDataSet* ds, const PlanilhaImportacao& p, int linha, const QVector<ColunaEmpresa>& colunas, bool novo)
{
    for (const ColunaEmpresa& c : colunas) {
        const QString nome = QString::fromUtf8(c.cabecalho);
        // A stored record keeps its value when the column is absent. A column that is present but
        // has an empty cell does go on, and a text or digit field is then cleared.
        if (!novo && !p.Tem(nome))
            continue;
        const QString celula = p.LerCelula(nome, linha);
        QVariant valor;
        switch (c.conversao) {
        case Conversao::Texto:
            valor = celula.isEmpty() ? QVariant() : QVariant(celula);
            break;
        case Conversao::Digitos: {
            const QString d = Digitos(celula);
            valor = d.isEmpty() ? QVariant() : QVariant(d);
            break;
        }
        case Conversao::Grau: {
            bool ok = false;
            const int g = celula.toInt(&ok);
            // Text that is not a whole number, the empty cell included, gives 1: "3" gives 3,
            // while "III" and "" give 1.
            valor = ok ? g : 1;
            break;
        }
        case Conversao::Tipo:
            valor = TImportacaoCliente::TipoEmpresa(celula);
            break;
        }
        for (const QString& campo : c.campos) {
            // A field the dataset does not have is skipped without an error, so a column can name
            // fields that are not in the open set.
            qv::data::TField* f = ds->FindField(campo);
            if (!f)
                continue;
            // Text fields are cut to their size, so a name of 60 characters in a field of 40 keeps
            // the first 40; a size of 0 means no cut. Other field types take the value as it is.
            if (valor.isNull())
                f->Clear();
            else if (f->DataType() == qv::data::FieldType::String || f->DataType() == qv::data::FieldType::FixedChar)
                f->SetAsString(valor.toString().left(f->Size() > 0 ? f->Size() : valor.toString().size()));
            else
                f->SetValue(valor);
        }
    }
}

QString linhaVazia(int linha, const char* campo)
{
    return QStringLiteral("O registro da planilha da linha %1 está com o campo %2 vazio.")
        .arg(linha)
        .arg(QString::fromUtf8(campo));
}

// Company headers come first and the post's after them. A column added to either table is
// recognised without a change here.
QStringList colunas()
{
    QStringList r;
    for (const auto& c : colunasEmpresa())
        r << QString::fromUtf8(c.cabecalho);
    for (const auto& c : colunasPosto())
        r << QString::fromUtf8(c.cabecalho);
    return r;
}

// One row: the company found by its CNPJ (or a new one), then its post when the
// row names one.
void linha(const PlanilhaImportacao& p, int i, int pNucCodigo, int pUsuCodigo, QString& razao)
{
    using C = empresasCliente::cdsEmpresa::Campo;
    using P = empresasCliente::cdsEmpresa::Param;
    using Q = empresasCliente::cdsPostoTrabalho::Param;
    using S = empresasCliente::cdsPostoTrabalho::Campo;
    // Wrappers around the data module's own datasets, the same two that importa cancels after a
    // failure.
    const empresasCliente::cdsEmpresa empresa(dmArqAdmCadEmpresa->cdsEmpresa);
    const empresasCliente::cdsPostoTrabalho posto(dmArqAdmCadEmpresa->cdsPostoTrabalho);
    const int numero = i + 1; // the sheet's line number
    // Goes into importa's variable, from which the progress text takes the name.
    razao = p.LerCelula(QStringLiteral("Razão Social"), i);
    if (razao.isEmpty())
        throw qv::sys::Error(linhaVazia(numero, "Razão Social"));
    // A cell that yields no digits counts as empty and stops the import.
    const QString cnpj = Digitos(p.LerCelula(QStringLiteral("CNPJ"), i));
    if (cnpj.isEmpty())
        throw qv::sys::Error(linhaVazia(numero, "CNPJ"));
    // More digits than a CNPJ has would be cut to the field's 14 and could name
    // another company's number.
    if (cnpj.size() > 14)
        throw qv::sys::Error(
            QStringLiteral("O registro da planilha da linha %1 está com o CNPJ inválido: %2.").arg(numero).arg(cnpj));

    Reabre(
        empresa, {{P::NUCCODIGO, pNucCodigo}, {P::USUCODIGO, pUsuCodigo}, {P::TIPOPARAMETRO, 4}, {P::EMPCNPJ, cnpj}});
    // The provider matches the start of the number; the company is the one
    // whose CNPJ is exactly the row's.
    const bool existe = empresa->Locate(C::EMPCNPJ, cnpj);
    if (existe) {
        empresa->Edit();
    } else {
        empresa->Append();
        // A new company starts with code 0; its real code is read back after Aplica.
        empresa.EMPCODIGO()->SetAsInteger(0);
        empresa.NUCCODIGO()->SetAsInteger(pNucCodigo);
        // Defaults for new companies. No column of the sheet writes these fields, so a stored
        // company keeps its own flags.
        for (const QLatin1String um : {C::EMPATIVA, C::EMPMEDICINA, C::EMPSEGURANCA, C::EMPADMINTERNA, C::EMPMEDICO})
            empresa->FieldByName(um)->SetAsInteger(1);
        empresa.EMPASORISINEXISTENTE()->SetAsInteger(0);
    }
    // Needs the record in edit or insert state, so it stands between Edit or Append and Post.
    escreve(empresa, p, i, colunasEmpresa(), !existe);
    empresa->Post();
    Aplica(empresa);
    // Has to follow Aplica: before it, a new company still carries 0, and the post would be tied
    // to that.
    const int codigo = empresa.EMPCODIGO()->AsInteger();

    // Without a post name the company's posts are left alone, and the other post columns of the
    // row have no effect.
    const QString nomePosto = p.LerCelula(QStringLiteral("Posto Nome"), i);
    if (!nomePosto.isEmpty()) {
        // Opens the posts of this company, so that a name many companies use, such as "Matriz", is
        // matched within it. Case is ignored: "MATRIZ" edits a stored "Matriz" and gives it the
        // sheet's spelling.
        Reabre(posto, {{Q::EMPCODIGO, codigo}});
        const bool postoExiste = posto->Locate(S::POSNOME, nomePosto, qv::data::loCaseInsensitive);
        if (postoExiste) {
            posto->Edit();
        } else {
            posto->Append();
            posto.EMPCODIGO()->SetAsInteger(codigo);
            posto.POSCODIGO()->SetAsInteger(0);
        }
        escreve(posto, p, i, colunasPosto(), !postoExiste);
        posto->Post();
        Aplica(posto);
    }
}

bool importa(int pNucCodigo, int pUsuCodigo, const QString& pCaminhoPlanilha, QString& pRetorno,
    const Acompanhamento& acompanhamento)
{
    // A folder fails this test too, and the import ends before a dataset is touched.
    if (!QFileInfo(pCaminhoPlanilha).isFile()) {
        pRetorno = QStringLiteral("Problemas para localizar o Arquivo.");
        return false;
    }
    const empresasCliente::cdsEmpresa empresa(dmArqAdmCadEmpresa->cdsEmpresa);
    const empresasCliente::cdsPostoTrabalho posto(dmArqAdmCadEmpresa->cdsPostoTrabalho);
    // Both locals last until importa returns or throws, so they cover the whole run.
    ControlesSuspensos suspensos(empresa);
    RelogioServidorImportacao relogio;
    // Puts the datasets back in Browse after a failure, so that no half-filled record is still
    // open when they are used next. A closed dataset is passed over.
    auto cancelaEdicao = [empresa, posto] {
        for (TClientDataSet* ds : {empresa.get(), posto.get()})
            if (ds->Active() && ds->State() != qv::data::DataSetState::Browse)
                ds->Cancel();
    };
    try {
        // Declared before p and so destroyed after it, which keeps the grid alive for as long as p
        // may refer to it.
        QStandardItemModel grade;
        ImportaPlanilhaGrid(grade, pCaminhoPlanilha);
        PlanilhaImportacao p;
        p.CarregaGrade(grade);
        p.MapeiaCabecalho(colunas(), ModoCabecalho::Maiusculas);
        // These two headers are checked before the first row, so a sheet without them changes
        // nothing on the server.
        const QString ausente = ColunaAusente(p,
            {{QStringLiteral("Razão Social"), QStringLiteral("Razão Social")},
                {QStringLiteral("CNPJ"), QStringLiteral("CNPJ")}});
        if (!ausente.isEmpty())
            throw qv::sys::Error(ausente);

        // A row's error ends the import.
        QString razao;
        // No log is passed; pRetorno alone carries the reason for a stop.
        LacoImportacao laco(p, nullptr, acompanhamento);
        // Lets a row's exception leave Executa and reach the catch blocks below, which cancel the
        // edit.
        laco.CapturaErros = false;
        laco.ProcessaEventos = true;
        laco.Linha = [&](int i) { linha(p, i, pNucCodigo, pUsuCodigo, razao); };
        // Shares razao with the row step above, so the variable must outlive the loop.
        laco.TextoProgresso = [&razao](int) { return QStringLiteral("Importando cliente ") + razao; };
        if (!laco.Executa()) {
            pRetorno = TextoCancelamento();
            return false;
        }
    } catch (const qv::sys::Error& e) {
        // An abort is passed on to the caller instead of being reported in pRetorno.
        if (e.isAbort())
            throw;
        cancelaEdicao();
        pRetorno = e.message();
        return false;
    } catch (const std::exception& e) {
        cancelaEdicao();
        pRetorno = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

} // namespace

} // namespace qv::registry::importacao::importacaocliente

QStringList TImportacaoCliente::Colunas()
{
    return qv::registry::importacao::importacaocliente::colunas();
}

int TImportacaoCliente::TipoEmpresa(const QString& texto)
{
    const QString t = texto.trimmed().toUpper();
    if (t == QLatin1String("ADMINISTRADA"))
        return 1;
    if (t == QLatin1String("AVULSA"))
        return 2;
    // Needs QStringLiteral because of the letter outside ASCII; read as Latin-1, its UTF-8 bytes
    // would be two characters and never match. A cell " balcão " is trimmed and upper-cased first
    // and gives 3.
    if (t == QStringLiteral("BALCÃO"))
        return 3;
    if (t == QLatin1String("TERCEIRA"))
        return 4;
    return 1;
}

bool TImportacaoCliente::ImportarPlanilha(int pNucCodigo, int pUsuCodigo, const QString& pCaminhoPlanilha,
    QString& pRetorno, const qv::registry::importacao::Acompanhamento& acompanhamento)
{
    return qv::registry::importacao::importacaocliente::importa(
        pNucCodigo, pUsuCodigo, pCaminhoPlanilha, pRetorno, acompanhamento);
}
