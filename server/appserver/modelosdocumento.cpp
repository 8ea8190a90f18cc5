// TsmPrincipal: the copies of the núcleo's document models (CopiaModeloLaudo,
// CopiaModeloPPRA, CopiaModeloPCMSO), and the rules the model and attachment
// providers hold whatever the client checked: a model has a name, an attachment
// an order of at least 1 and a description. A copy is a new model of the same
// núcleo under a new code, with its sections, options and form; the PPRA and
// PCMSO copies take the attachments along, each with the stored-file rows of
// its image (the stored object is shared: storage keeps deleted attachments'
// objects anyway). A session reaches only its customer's núcleos; values are
// always bound.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

// What tells the three kinds of model apart.
struct TipoModelo {
    const char* tabela;
    int tipoAnexo; // ANETIPO of its attachments; 0: it has none
    const char* descricao; // in the messages
};
const TipoModelo kLaudo{"MODELOLAUDO", 0, "Laudo"};
const TipoModelo kPPRA{"MODELOPPRA", 3, "PPRA"};
const TipoModelo kPCMSO{"MODELOPCMSO", 2, "PCMSO"};

constexpr int kTamanhoNome = 60;

bool nucleoDaSessao(MethodCall& c, int nucleo)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM NUCLEO n WHERE n.NUCCODIGO = ?");
    QVariantList v{nucleo};
    limitaAoClienteDaSessao(c, sql, v);
    return c.server.db().scalar(sql, v).toLongLong() > 0;
}

// The copy's name: the model's, marked as a copy, within the column's size.
QString nomeDaCopia(const QString& nome)
{
    const QString marca = QStringLiteral(" (Cópia)");
    return nome.trimmed().left(kTamanhoNome - marca.size()) + marca;
}

bool copiaModelo(MethodCall& c, const TipoModelo& t, int NucCodigo, int ModCodigo, const QString& ModNome,
    const QString& Assina, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const QString tabela = QString::fromLatin1(t.tabela);
    if (!nucleoDaSessao(c, NucCodigo)
        || d.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NUCCODIGO = ? AND MODCODIGO = ?").arg(tabela),
                {NucCodigo, ModCodigo})
                .toLongLong()
            == 0) {
        pRetorno
            = QStringLiteral("Modelo de %1 não encontrado. Copie o modelo novamente.").arg(QLatin1String(t.descricao));
        return false;
    }
    const QString nome = ModNome.trimmed().isEmpty()
        ? d.scalar(QStringLiteral("SELECT MODNOME FROM %1 WHERE NUCCODIGO = ? AND MODCODIGO = ?").arg(tabela),
               {NucCodigo, ModCodigo})
              .toString()
        : ModNome;
    Transaction tx(d);
    const auto modelo
        = copiaLinhasOnde(d, tabela, QStringLiteral("NUCCODIGO = ? AND MODCODIGO = ?"), {NucCodigo, ModCodigo},
            {{QStringLiteral("MODNOME"), nomeDaCopia(nome)}, {QStringLiteral("ASSINA"), Assina.left(23)}},
            QStringLiteral("MODCODIGO"));
    const qint64 novo = modelo.value(0).second;
    int anexos = 0;
    if (t.tipoAnexo > 0) {
        const auto copiados = copiaLinhasOnde(d, QStringLiteral("MODELOANEXO"),
            QStringLiteral("MODCODIGO = ? AND ANETIPO = ?"), {ModCodigo, t.tipoAnexo},
            {{QStringLiteral("MODCODIGO"), novo}, {QStringLiteral("ASSINA"), Assina.left(23)}},
            QStringLiteral("ANECODIGO"));
        for (const auto& [antigo, anexo] : copiados) {
            copiaLinhasOnde(d, QStringLiteral("NUCARQUIVO"),
                QStringLiteral("ARQTABELA = 'TECMODELOANEXO' AND ARQCHAVE1 = ? AND NUCCODIGO = ?"), {antigo, NucCodigo},
                {{QStringLiteral("ARQCHAVE1"), anexo}}, QStringLiteral("ARQCODIGO"));
            ++anexos;
        }
    }
    tx.commit();
    pRetorno = anexos > 0 ? QStringLiteral("Modelo copiado com sucesso! Novo modelo: \"%1\" (%2 anexo(s)).")
                                .arg(nomeDaCopia(nome))
                                .arg(anexos)
                          : QStringLiteral("Modelo copiado com sucesso! Novo modelo: \"%1\".").arg(nomeDaCopia(nome));
    return true;
}

bool CopiaModeloLaudo(
    MethodCall& c, int NucCodigo, int ModCodigo, const QString& ModNome, const QString& Assina, QString& pRetorno)
{
    return copiaModelo(c, kLaudo, NucCodigo, ModCodigo, ModNome, Assina, pRetorno);
}
bool CopiaModeloPPRA(
    MethodCall& c, int NucCodigo, int ModCodigo, const QString& ModNome, const QString& Assina, QString& pRetorno)
{
    return copiaModelo(c, kPPRA, NucCodigo, ModCodigo, ModNome, Assina, pRetorno);
}
bool CopiaModeloPCMSO(
    MethodCall& c, int NucCodigo, int ModCodigo, const QString& ModNome, const QString& Assina, QString& pRetorno)
{
    return copiaModelo(c, kPCMSO, NucCodigo, ModCodigo, ModNome, Assina, pRetorno);
}

// A model keeps a name.
RowVerdict modelo(const RowChange& c)
{
    if (c.status == QLatin1String("deleted"))
        return {};
    if ((c.status == QLatin1String("inserted") || c.changes(QStringLiteral("MODNOME")))
        && c.value(QStringLiteral("MODNOME")).toString().trimmed().isEmpty())
        return RowVerdict::refuse(QStringLiteral("Nome de Modelo Inválido"));
    return {};
}

// An attachment keeps an order of at least 1, a description and its kind (2 PCMSO, 3 PPRA).
RowVerdict anexo(const RowChange& c)
{
    if (c.status == QLatin1String("deleted"))
        return {};
    if (c.value(QStringLiteral("ANEORDEM")).toLongLong() < 1)
        return RowVerdict::refuse(QStringLiteral("O campo ordem deve ser \"maior\" que 0(zero). Verifique"));
    const int tipo = c.value(QStringLiteral("ANETIPO")).toInt();
    if (tipo != kPPRA.tipoAnexo && tipo != kPCMSO.tipoAnexo)
        return RowVerdict::refuse(QStringLiteral("Tipo de anexo inválido."));
    if (c.value(QStringLiteral("ANEDESCRICAO")).toString().trimmed().isEmpty())
        return RowVerdict::refuse(QStringLiteral("Informe a descrição do anexo."));
    return {};
}

} // namespace

void registerModelosDocumentoMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::CopiaModeloLaudo>(r, CopiaModeloLaudo);
    implement<metodos::TsmPrincipal::CopiaModeloPPRA>(r, CopiaModeloPPRA);
    implement<metodos::TsmPrincipal::CopiaModeloPCMSO>(r, CopiaModeloPCMSO);
}

void registerModelosDocumentoGuards(ProviderEngine& engine)
{
    for (const char* p : {"dspModeloLaudo", "dspModeloPPRA", "dspModeloPCMSO"})
        engine.setGuard(QStringLiteral("TsmTecCadastro"), QString::fromLatin1(p), modelo);
    engine.setGuard(QStringLiteral("TsmTecCadastro"), QStringLiteral("dspModeloAnexo"), anexo);
}

} // namespace qv::appserver
