#include "registry/importacao/importacaocliente.h"

#include "core/util/planilha.h"
#include "platform/sys/error.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardItemModel>

using namespace qv::registry::importacao;
using qv::data::TClientDataSet;

namespace {

enum class Conversao { Texto, Digitos, Grau, Tipo };

struct ColunaEmpresa {
    const char* cabecalho;
    QStringList campos;
    Conversao conversao;
};

const QVector<ColunaEmpresa>& colunasEmpresa()
{
    static const QVector<ColunaEmpresa> c = {
        {"Razão Social", {"EMPRAZAOSOCIAL"}, Conversao::Texto},
        {"Fantasia", {"EMPFANTASIA"}, Conversao::Texto},
        {"Tipo Telefone", {"EMPTIPOFONE"}, Conversao::Texto},
        {"DDD", {"EMPDDD"}, Conversao::Digitos},
        {"Telefone", {"EMPTELEFONE"}, Conversao::Digitos},
        {"CNPJ", {"EMPCNPJ"}, Conversao::Digitos},
        {"Inscrição Estadual", {"EMPINSCESTADUAL"}, Conversao::Digitos},
        {"Inscrição Municipal", {"EMPINSCMUNICIPAL"}, Conversao::Digitos},
        {"Responsável", {"EMPRESPJURIDICO"}, Conversao::Texto},
        {"Cargo Responsável", {"EMPCARGORESPJURIDICO"}, Conversao::Texto},
        {"Site", {"EMPSITE"}, Conversao::Texto},
        {"CNAE", {"CNACODIGO"}, Conversao::Texto},
        {"Grau de Risco", {"EMPGRAURISCO"}, Conversao::Grau},
        {"Tipo de Empresa", {"TPEEMPRESA"}, Conversao::Tipo},
        {"CEP", {"EMPENDCEPLOC", "EMPENDCEPCOR", "EMPENDCEPCOB"}, Conversao::Digitos},
        {"Tipo Endereço", {"EMPENDTIPOLOC", "EMPENDTIPOCOR", "EMPENDTIPOCOB"}, Conversao::Texto},
        {"Endereço", {"EMPENDLOC", "EMPENDCOR", "EMPENDCOB"}, Conversao::Texto},
        {"Número", {"EMPENDNUMEROLOC", "EMPENDNUMEROCOR", "EMPENDNUMEROCOB"}, Conversao::Texto},
        {"Complemento", {"EMPENDCOMPLOC", "EMPENDCOMPCOR", "EMPENDCOMPCOB"}, Conversao::Texto},
        {"Bairro", {"EMPENDBAIRROLOC", "EMPENDBAIRROCOR", "EMPENDBAIRROCOB"}, Conversao::Texto},
        {"Cidade", {"EMPENDCIDADELOC", "EMPENDCIDADECOR", "EMPENDCIDADECOB"}, Conversao::Texto},
        {"Estado", {"EMPENDESTADOLOC", "EMPENDESTADOCOR", "EMPENDESTADOCOB"}, Conversao::Texto},
    };
    return c;
}

const QVector<ColunaEmpresa>& colunasPosto()
{
    static const QVector<ColunaEmpresa> c = {
        {"Posto CNPJ", {"POSCNPJ"}, Conversao::Texto},
        {"Posto Nome", {"POSNOME"}, Conversao::Texto},
        {"Posto CEP", {"POSCEP"}, Conversao::Digitos},
        {"Posto Tipo Endereço", {"POSENDTIPO"}, Conversao::Texto},
        {"Posto Endereço", {"POSENDERECO"}, Conversao::Texto},
        {"Posto Número", {"POSENDNUMERO"}, Conversao::Texto},
        {"Posto Complemento", {"POSCOMPLEMENTO"}, Conversao::Texto},
        {"Posto Bairro", {"POSBAIRRO"}, Conversao::Texto},
        {"Posto Cidade", {"POSCIDADE"}, Conversao::Texto},
        {"Posto Estado", {"POSESTADO"}, Conversao::Texto},
    };
    return c;
}

// Writes the columns of the row into the current record: every column for a new
// record; for a stored one, only the columns the sheet has.
void escreve(TClientDataSet* ds, const PlanilhaImportacao& p, int linha, const QVector<ColunaEmpresa>& colunas, bool novo)
{
    for (const ColunaEmpresa& c : colunas) {
        const QString nome = QString::fromUtf8(c.cabecalho);
        if (!novo && !p.Tem(nome))
            continue;
        const QString celula = p.LerCelula(nome, linha);
        QVariant valor;
        switch (c.conversao) {
        case Conversao::Texto: valor = celula.isEmpty() ? QVariant() : QVariant(celula); break;
        case Conversao::Digitos: {
            const QString d = Digitos(celula);
            valor = d.isEmpty() ? QVariant() : QVariant(d);
            break;
        }
        case Conversao::Grau: {
            bool ok = false;
            const int g = celula.toInt(&ok);
            valor = ok ? g : 1;
            break;
        }
        case Conversao::Tipo: valor = TImportacaoCliente::TipoEmpresa(celula); break;
        }
        for (const QString& campo : c.campos) {
            qv::data::TField* f = ds->FindField(campo);
            if (!f)
                continue;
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
    return QStringLiteral("O registro da planilha da linha %1 está com o campo %2 vazio.").arg(linha).arg(QString::fromUtf8(campo));
}

} // namespace

QStringList TImportacaoCliente::Colunas()
{
    QStringList r;
    for (const auto& c : colunasEmpresa())
        r << QString::fromUtf8(c.cabecalho);
    for (const auto& c : colunasPosto())
        r << QString::fromUtf8(c.cabecalho);
    return r;
}

int TImportacaoCliente::TipoEmpresa(const QString& texto)
{
    const QString t = texto.trimmed().toUpper();
    if (t == QLatin1String("ADMINISTRADA"))
        return 1;
    if (t == QLatin1String("AVULSA"))
        return 2;
    if (t == QStringLiteral("BALCÃO"))
        return 3;
    if (t == QLatin1String("TERCEIRA"))
        return 4;
    return 1;
}

bool TImportacaoCliente::ImportarPlanilha(int pNucCodigo, int pUsuCodigo, const QString& pCaminhoPlanilha,
                                          QString& pRetorno, const Acompanhamento& acompanhamento)
{
    if (!QFileInfo(pCaminhoPlanilha).isFile()) {
        pRetorno = QStringLiteral("Problemas para localizar o Arquivo.");
        return false;
    }
    TClientDataSet* empresa = dmArqAdmCadEmpresa->cdsEmpresa;
    TClientDataSet* posto = dmArqAdmCadEmpresa->cdsPostoTrabalho;
    ControlesSuspensos suspensos(empresa);
    RelogioServidorImportacao relogio;
    try {
        QStandardItemModel grade;
        ImportaPlanilhaGrid(grade, pCaminhoPlanilha);
        PlanilhaImportacao p;
        p.CarregaGrade(grade);
        p.MapeiaCabecalho(Colunas(), ModoCabecalho::Maiusculas);
        if (!p.Tem(QStringLiteral("Razão Social")))
            throw qv::sys::Error(QStringLiteral("Não foi identificado a coluna Razão Social"));
        if (!p.Tem(QStringLiteral("CNPJ")))
            throw qv::sys::Error(QStringLiteral("Não foi identificado a coluna CNPJ"));

        const int total = p.Linhas();
        acompanhamento.Informa(QStringLiteral("Inicializando importação"), 1, total);
        for (int i = 1; i < total; ++i) {
            const int linha = i + 1;   // the sheet's line number
            if (acompanhamento.Cancelado()) {
                pRetorno = TextoCancelamento();
                return false;
            }
            const QString razao = p.LerCelula(QStringLiteral("Razão Social"), i);
            if (razao.isEmpty())
                throw qv::sys::Error(linhaVazia(linha, "Razão Social"));
            const QString cnpj = Digitos(p.LerCelula(QStringLiteral("CNPJ"), i));
            if (cnpj.isEmpty())
                throw qv::sys::Error(linhaVazia(linha, "CNPJ"));

            Reabre(empresa, {{QStringLiteral("NUCCODIGO"), pNucCodigo},
                             {QStringLiteral("USUCODIGO"), pUsuCodigo},
                             {QStringLiteral("TIPOPARAMETRO"), 4},
                             {QStringLiteral("EMPCNPJ"), cnpj}});
            // The provider matches the start of the number; the company is the one
            // whose CNPJ is exactly the row's.
            const bool existe = empresa->Locate(QStringLiteral("EMPCNPJ"), cnpj);
            if (existe) {
                empresa->Edit();
            } else {
                empresa->Append();
                empresa->FieldByName(QStringLiteral("EMPCODIGO"))->SetAsInteger(0);
                empresa->FieldByName(QStringLiteral("NUCCODIGO"))->SetAsInteger(pNucCodigo);
                for (const char* um : {"EMPATIVA", "EMPMEDICINA", "EMPSEGURANCA", "EMPADMINTERNA", "EMPMEDICO"})
                    empresa->FieldByName(QLatin1String(um))->SetAsInteger(1);
                empresa->FieldByName(QStringLiteral("EMPASORISINEXISTENTE"))->SetAsInteger(0);
            }
            escreve(empresa, p, i, colunasEmpresa(), !existe);
            empresa->Post();
            Aplica(empresa);
            const int codigo = empresa->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger();

            const QString nomePosto = p.LerCelula(QStringLiteral("Posto Nome"), i);
            if (!nomePosto.isEmpty()) {
                Reabre(posto, {{QStringLiteral("EMPCODIGO"), codigo}});
                const bool postoExiste = posto->Locate(QStringLiteral("POSNOME"), nomePosto, qv::data::loCaseInsensitive);
                if (postoExiste) {
                    posto->Edit();
                } else {
                    posto->Append();
                    posto->FieldByName(QStringLiteral("EMPCODIGO"))->SetAsInteger(codigo);
                    posto->FieldByName(QStringLiteral("POSCODIGO"))->SetAsInteger(0);
                }
                escreve(posto, p, i, colunasPosto(), !postoExiste);
                posto->Post();
                Aplica(posto);
            }
            acompanhamento.Informa(QStringLiteral("Importando cliente ") + razao, i, total - 1);
            QCoreApplication::processEvents();
        }
    } catch (const qv::sys::Error& e) {
        if (e.isAbort())
            throw;
        for (TClientDataSet* ds : {empresa, posto})
            if (ds->Active() && ds->State() != qv::data::DataSetState::Browse)
                ds->Cancel();
        pRetorno = e.message();
        return false;
    } catch (const std::exception& e) {
        for (TClientDataSet* ds : {empresa, posto})
            if (ds->Active() && ds->State() != qv::data::DataSetState::Browse)
                ds->Cancel();
        pRetorno = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}
