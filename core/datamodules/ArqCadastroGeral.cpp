#include "core/datamodules/ArqCadastroGeral.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"

namespace nomesCadastroGeral = catalogo::ArqCadastroGeral;

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::data::TField;

TdmArqCadastroGeral* dmArqCadastroGeral = nullptr;
bool TdmArqCadastroGeral::TelaNivelAcessoAberta = false;

namespace {

QString texto(TClientDataSet* ds, const char* campo)
{
    TField* f = ds->FindField(QLatin1String(campo));
    return f ? f->AsString() : QString();
}

void define(TClientDataSet* ds, const char* campo, const QVariant& v)
{
    if (TField* f = ds->FindField(QLatin1String(campo)))
        f->SetValue(v);
}

// The phone as an integer formatted "0000-0000" (0 when it is not a number): a
// nine-digit number shows five digits before the dash.
QString telefone(const QString& t)
{
    bool ok = false;
    const qlonglong n = t.trimmed().toLongLong(&ok);
    QString d = QString::number(ok && n >= 0 ? n : 0).rightJustified(8, QLatin1Char('0'));
    return d.left(d.size() - 4) + QLatin1Char('-') + d.right(4);
}

QString base(const TdmArqCadastroGeral::Endereco& e, bool separaComplemento)
{
    QString s = e.tipo + QLatin1Char(' ') + e.endereco + QStringLiteral(", ") + e.numero;
    if (!e.complemento.trimmed().isEmpty())
        s += (separaComplemento ? QStringLiteral(" - ") : QString()) + e.complemento;
    s += QStringLiteral(" - ") + e.bairro + QStringLiteral(" - ") + e.cep.left(5) + QLatin1Char('-') + e.cep.mid(5, 3)
        + QStringLiteral(" - ") + e.cidade + QStringLiteral(" - ") + e.estado;
    return s;
}

} // namespace

QString TdmArqCadastroGeral::EnderecoCompleto(const Endereco& e)
{
    return base(e, false) + QStringLiteral(" Tel: (") + e.ddd + QStringLiteral(") ") + telefone(e.telefone);
}

QString TdmArqCadastroGeral::EnderecoCompleto2(const Endereco& e)
{
    return base(e, true);
}

QString TdmArqCadastroGeral::DescDiaSemana(int dia)
{
    static const char* const nomes[] = {"Segunda", "Terça", "Quarta", "Quinta", "Sexta"};
    return dia >= 2 && dia <= 6 ? QString::fromUtf8(nomes[dia - 2]) : QString();
}

void TdmArqCadastroGeral::reabre(TClientDataSet* ds, const QList<QPair<QString, QVariant>>& params)
{
    ds->Close();
    for (const auto& p : params)
        ds->Params().ParamByName(p.first).SetValue(p.second);
    ds->Open();
}

TdmArqCadastroGeral::TdmArqCadastroGeral(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqCadastroGeral"), QStringLiteral("dmArqCadastroGeral"), owner, catalogo)
{
    CriaDoCatalogo(GanchosModulo::Cadastro());
    // Every dataset but cdsEmpArquivo has a data source named like it ("ds" for "cds");
    // cdsConsEmpCipa's is dsEmpCipa.
    for (TClientDataSet* ds : DataSets()) {
        const QString n = ds->objectName();
        if (n == QLatin1String("cdsEmpArquivo"))
            continue;
        CriaDataSource(n == QLatin1String("cdsConsEmpCipa") ? QStringLiteral("dsEmpCipa") : n.mid(1), ds);
    }
    auto ds = [this](const char* n) { return DataSet(QLatin1String(n)); };
    cdsUsuario = ds("cdsUsuario");
    cdsExame = ds("cdsExame");
    cdsPAtendimento = ds("cdsPAtendimento");
    cdsProDisponibilidade = ds("cdsProDisponibilidade");
    cdsModeloPPRA = ds("cdsModeloPPRA");
    cdsModeloLaudo = ds("cdsModeloLaudo");
    cdsEmpCerFuncionario = ds("cdsEmpCerFuncionario");
    cdsEmpCertificado = ds("cdsEmpCertificado");
    cdsEmpresa = ds("cdsEmpresa");
    cdsLaudoAudiometrico = ds("cdsLaudoAudiometrico");
    cdsModeloPCMSO = ds("cdsModeloPCMSO");
    cdsModeloAnexo = ds("cdsModeloAnexo");
    cdsRisco = ds("cdsRisco");
    cdsAgenteRisco = ds("cdsAgenteRisco");
    cdsUnidadeRisco = ds("cdsUnidadeRisco");
    cdsExameRisco = ds("cdsExameRisco");
    cdsUnidadeRiscoLT = ds("cdsUnidadeRiscoLT");
    cdsOcupacao = ds("cdsOcupacao");
    cdsPerfilOcupacional = ds("cdsPerfilOcupacional");
    cdsGrupoAcesso = ds("cdsGrupoAcesso");
    cdsModulo = ds("cdsModulo");
    cdsRotina = ds("cdsRotina");
    cdsNivelAcesso = ds("cdsNivelAcesso");
    cdsConsNucleo = ds("cdsConsNucleo");
    cdsAteServico = ds("cdsAteServico");
    cdsAteServicoDetalhe = ds("cdsAteServicoDetalhe");
    auto src = [this](const char* n) { return DataSource(QLatin1String(n)); };
    dsRisco = src("dsRisco");
    dsAgenteRisco = src("dsAgenteRisco");
    dsUnidadeRisco = src("dsUnidadeRisco");
    dsOcupacao = src("dsOcupacao");
    dsGrupoAcesso = src("dsGrupoAcesso");
    dsModulo = src("dsModulo");
    dsRotina = src("dsRotina");

    // After insert: defaults.
    cdsUsuario->AfterInsert = [](TClientDataSet* d) { define(d, "FLUSUBLOQUEADO", QStringLiteral("N")); };
    cdsExame->AfterInsert = [](TClientDataSet* d) { define(d, "EXAIMPASO", 1); };
    cdsPAtendimento->AfterInsert = [](TClientDataSet* d) { define(d, "PATTIPOAGENDA", 2); };
    cdsProDisponibilidade->AfterInsert = [](TClientDataSet* d) {
        define(d, "PADCODIGO", 0);
        define(d, "PADDIASEMANA", 2);
        define(d, "PADTIPO", 2);
    };
    auto modelo = [](TClientDataSet* d) {
        for (const char* c : {"MODGERARRISFISICOAUSENTE", "MODGERARRISQUIMICOAUSENTE", "MODGERARRISBIOLOGICOAUSENTE",
                 "MODGERARRISERGONOMICOAUSENTE", "MODGERARRISACIDENTEAUSENTE"})
            define(d, c, 1);
        define(d, "MODEXIBEASSINATURAPROFISSIONAL", 0);
    };
    cdsModeloPPRA->AfterInsert = [modelo](TClientDataSet* d) {
        modelo(d);
        define(d, nomesCadastroGeral::cdsModeloPPRA::Campo::MODEPINOMECOMERCIAL.data(), 0);
    };
    cdsModeloLaudo->AfterInsert = modelo;
    cdsEmpCerFuncionario->AfterInsert = [this](TClientDataSet* d) {
        for (const char* c : {"CERCODIGO", "EMPCODIGO", "CERDATA"})
            define(d, c, cdsEmpCertificado->FieldByName(QLatin1String(c))->Value());
        define(d, "FUNCODIGO", 0);
    };

    // After scroll: dependent datasets.
    cdsEmpresa->AfterScroll = [this](TClientDataSet* d) {
        reabre(cdsLaudoAudiometrico,
            {{QStringLiteral("EMPCODIGO"), d->FieldByName(QStringLiteral("EMPCODIGO"))->Value()},
                {QStringLiteral("NUCCODIGO"), Sessao.NucCodigo}});
    };
    cdsEmpCertificado->AfterScroll = [this](TClientDataSet* d) {
        const QDateTime data = d->FieldByName(QStringLiteral("CERDATA"))->AsDateTime();
        reabre(cdsEmpCerFuncionario,
            {{QStringLiteral("CERCODIGO"), d->FieldByName(QStringLiteral("CERCODIGO"))->Value()},
                {QStringLiteral("EMPCODIGO"), d->FieldByName(QStringLiteral("EMPCODIGO"))->Value()},
                {QStringLiteral("CERDATA"), data.isValid() ? QVariant(data.date()) : QVariant()}});
    };
    cdsModeloPCMSO->AfterScroll = [this](TClientDataSet* d) {
        reabre(cdsModeloAnexo,
            {{QStringLiteral("MODCODIGO"), d->FieldByName(QStringLiteral("MODCODIGO"))->Value()},
                {QStringLiteral("TIPO"), 2}});
    };
    DataSet(nomesCadastroGeral::cdsProCredenciadosNuc::Nome)->AfterScroll = [](TClientDataSet*) {};

    // Data changes of the data sources.
    dsRisco->OnDataChange = [this](TDataSource*, TField*) {
        reabre(cdsAgenteRisco,
            {{QStringLiteral("CLICODIGO"), Sessao.CliCodigo},
                {QStringLiteral("RISCODIGO"), cdsRisco->FieldByName(QStringLiteral("RISCODIGO"))->Value()}});
    };
    dsAgenteRisco->OnDataChange = [this](TDataSource*, TField*) {
        reabre(cdsUnidadeRisco,
            {{QStringLiteral("RISCODIGO"), cdsAgenteRisco->FieldByName(QStringLiteral("RISCODIGO"))->Value()},
                {QStringLiteral("AGTCODIGO"), cdsAgenteRisco->FieldByName(QStringLiteral("AGTCODIGO"))->Value()}});
    };
    dsUnidadeRisco->OnDataChange = [this](TDataSource*, TField*) {
        const QList<QPair<QString, QVariant>> p
            = {{QStringLiteral("RISCODIGO"), cdsUnidadeRisco->FieldByName(QStringLiteral("RISCODIGO"))->Value()},
                {QStringLiteral("AGTCODIGO"), cdsUnidadeRisco->FieldByName(QStringLiteral("AGTCODIGO"))->Value()},
                {QStringLiteral("UNICODIGO"), cdsUnidadeRisco->FieldByName(QStringLiteral("UNICODIGO"))->Value()}};
        reabre(cdsExameRisco, p);
        reabre(cdsUnidadeRiscoLT, p);
    };
    dsOcupacao->OnDataChange = [this](TDataSource*, TField* campo) {
        // Another row (or a posted one), not each field typed: a profile being
        // edited with its occupation is kept.
        if (campo)
            return;
        reabre(cdsPerfilOcupacional,
            {{QStringLiteral("CLICODIGO"), cdsOcupacao->FieldByName(QStringLiteral("CLICODIGO"))->Value()},
                {QStringLiteral("TP"), 1},
                {QStringLiteral("CBO"), cdsOcupacao->FieldByName(QStringLiteral("OCUCBO"))->AsString()}});
    };
    auto niveis = [this](TDataSource*, TField*) {
        if (!TelaNivelAcessoAberta)
            return;
        reabre(cdsNivelAcesso,
            {{QStringLiteral("GRUCODIGO"), cdsGrupoAcesso->FieldByName(QStringLiteral("GRUCODIGO"))->Value()},
                {QStringLiteral("MODCODIGO"), cdsRotina->FieldByName(QStringLiteral("MODCODIGO"))->AsString()},
                {QStringLiteral("ROTCODIGO"), cdsRotina->FieldByName(QStringLiteral("ROTCODIGO"))->AsString()}});
    };
    dsGrupoAcesso->OnDataChange = niveis;
    dsModulo->OnDataChange = niveis;
    dsRotina->OnDataChange = niveis;
    cdsNivelAcesso->BeforeClose = [this](TClientDataSet*) { cdsNivelAcessoBeforeClose(); };

    // Calculated fields.
    cdsConsNucleo->OnCalcFields = [](TClientDataSet* d) {
        Endereco e{texto(d, "NUCTIPOENDERECO"), texto(d, "NUCENDERECO"), texto(d, "NUCENDERECONUMERO"),
            texto(d, "NUCCOMPLEMENTO"), texto(d, "NUCBAIRRO"), texto(d, "NUCCEP"), texto(d, "NUCCIDADE"),
            texto(d, "NUCESTADO"), texto(d, "NUCDDD1"), texto(d, "NUCTELEFONE1")};
        define(d, "ENDERECOCOMPLETO", EnderecoCompleto(e));
        define(d, "ENDERECOCOMPLETO2", EnderecoCompleto2(e));
    };
    cdsAteServico->OnCalcFields = [](TClientDataSet* d) {
        define(d, "CalcBoletoGerado",
            d->FieldByName(QStringLiteral("ATEBOLETOGERADO"))->AsInteger() == 1 ? QStringLiteral("Sim")
                                                                                : QStringLiteral("Não"));
    };
    cdsAteServicoDetalhe->OnCalcFields = [](TClientDataSet* d) {
        // Quantity times value, exact: the money of a billed item.
        if (TField* total = d->FindField(QStringLiteral("Calc_ValorTotal")))
            total->SetAsDecimal(d->FieldByName(QStringLiteral("SDEVALOR"))->AsDecimal()
                * qint64(d->FieldByName(QStringLiteral("SDEQUANTIDADE"))->AsInteger()));
    };
    cdsProDisponibilidade->OnCalcFields = [](TClientDataSet* d) {
        const QString nome = DescDiaSemana(d->FieldByName(QStringLiteral("PADDIASEMANA"))->AsInteger());
        define(d, "DescDiaSemana", nome.isEmpty() ? QVariant() : QVariant(nome));
    };
}

void TdmArqCadastroGeral::cdsNivelAcessoBeforeClose()
{
    if (cdsNivelAcesso->State() == qv::data::DataSetState::Edit
        || cdsNivelAcesso->State() == qv::data::DataSetState::Insert)
        cdsNivelAcesso->Post();
    if (cdsNivelAcesso->ChangeCount() > 0
        && MsgConfirma(QStringLiteral("Antes de realizar esta operação, é necessário gravar os dados ou cancela-los")
            + QLatin1Char('\n') + QStringLiteral("Deseja Gravar os dados ? ")))
        cdsNivelAcesso->ApplyUpdates(0);
}

#include "moc_ArqCadastroGeral.cpp"
