// The rules of the commercial records that the generic providers cannot say.
// A quote names a pre-client of its own núcleo and its closing percentage lies
// between -1 and 100; a new one takes the next number of its núcleo and year
// (carried back to the client). Sellers, actions, lines, instalments and files belong to
// a quote that exists; a seller is a user marked as one, an action type, a
// service, an exam and a destination núcleo are the quote's customer's; a line's
// quantity is not negative and its discount lies between 0 and 100; an
// instalment is not negative. A contact and an action type have a name, and a
// pre-client's main contact is one of its own. A realised action is not edited,
// and an action type the history uses is not deleted. The commercial screens
// check the same; a client that skips them meets the same refusals here.
#include "server/appserver/providers.h"

namespace qv::appserver {

// Named apart: the server is built in unity batches with the other groups' files.
namespace regrascomercial {

const QString kComInserido = QStringLiteral("inserted");
const QString kComExcluido = QStringLiteral("deleted");

bool vazioComercial(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// A number within [minimo, maximo]; null passes.
bool entre(const QVariant& v, double minimo, double maximo)
{
    if (v.isNull())
        return true;
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok && d >= minimo && d <= maximo;
}

qint64 conta(const RowChange& c, const QString& sql, const QVariantList& valores)
{
    return c.db.scalar(sql, valores).toLongLong();
}

QVariant clienteDoNucleo(const RowChange& c, const QVariant& nucleo)
{
    return c.db.scalar(QStringLiteral("SELECT CLICODIGO FROM NUCLEO WHERE NUCCODIGO = ?"), {nucleo});
}

// Whether the quote (number, núcleo and year; one revision when given) exists.
bool orcamentoExiste(const RowChange& c, bool comRevisao)
{
    QString sql
        = QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTO WHERE CDONUMERO = ? AND NUCCODIGO = ? AND CDOANO = ?");
    QVariantList v{
        c.value(QStringLiteral("CDONUMERO")), c.value(QStringLiteral("NUCCODIGO")), c.value(QStringLiteral("CDOANO"))};
    if (comRevisao) {
        sql += QStringLiteral(" AND CDOREVISAO = ?");
        v << c.value(QStringLiteral("CDOREVISAO"));
    }
    return conta(c, sql, v) > 0;
}

// A destination núcleo, when given, is one of the customer's.
bool destinoDoCliente(const RowChange& c)
{
    const QVariant destino = c.value(QStringLiteral("NUCCODIGODESTINO"));
    if (destino.isNull())
        return true;
    const QVariant cliente = clienteDoNucleo(c, c.value(QStringLiteral("NUCCODIGO")));
    return !cliente.isNull()
        && conta(c, QStringLiteral("SELECT COUNT(*) FROM NUCLEO WHERE NUCCODIGO = ? AND CLICODIGO = ?"),
               {destino, cliente})
        > 0;
}

RowVerdict orcamento(const RowChange& c)
{
    if (c.status == kComExcluido)
        return {};
    const QString ano = c.value(QStringLiteral("CDOANO")).toString();
    if (ano.size() != 2 || !ano.at(0).isDigit() || !ano.at(1).isDigit())
        return RowVerdict::refuse(QStringLiteral("Ano do orçamento inválido: informe os dois dígitos do ano."));
    if (conta(c, QStringLiteral("SELECT COUNT(*) FROM COMCLIENTE WHERE CEPCODIGO = ? AND NUCCODIGO = ?"),
            {c.value(QStringLiteral("CEPCODIGO")), c.value(QStringLiteral("NUCCODIGO"))})
        == 0)
        return RowVerdict::refuse(QStringLiteral("Pré-cliente inválido para o orçamento."));
    if (!entre(c.value(QStringLiteral("CDOPCFECHAMENTO")), -1, 100))
        return RowVerdict::refuse(QStringLiteral("Percentual de fechamento inválido."));
    if (!entre(c.value(QStringLiteral("CDOREVISAO")), 0, 32767))
        return RowVerdict::refuse(QStringLiteral("Revisão do orçamento inválida."));
    // A new quote (no number, 0 or -1) takes the next number of its núcleo and
    // year; a new revision keeps the number it names.
    const QVariant numero = c.value(QStringLiteral("CDONUMERO"));
    if (c.status == kComInserido && (numero.isNull() || numero.toLongLong() == 0 || numero.toLongLong() == -1)) {
        RowVerdict v;
        v.written.insert(QStringLiteral("CDONUMERO"),
            c.db.scalar(QStringLiteral("SELECT COALESCE(MAX(CDONUMERO), 0) + 1 FROM COMORCAMENTO "
                                       "WHERE NUCCODIGO = ? AND CDOANO = ?"),
                {c.value(QStringLiteral("NUCCODIGO")), ano}));
        return v;
    }
    return {};
}

RowVerdict vendedorOrcamento(const RowChange& c)
{
    if (c.status == kComExcluido)
        return {};
    if (!orcamentoExiste(c, false))
        return RowVerdict::refuse(QStringLiteral("Orçamento não encontrado."));
    const QVariant cliente = clienteDoNucleo(c, c.value(QStringLiteral("NUCCODIGO")));
    if (conta(c,
            QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE USUCODIGO = ? AND CLICODIGO = ? AND USUVENDEDOR = 1"),
            {c.value(QStringLiteral("USUVENDCODIGO")), cliente})
        == 0)
        return RowVerdict::refuse(QStringLiteral("Vendedor inválido."));
    return {};
}

RowVerdict acaoOrcamento(const RowChange& c)
{
    if (c.status == kComExcluido)
        return {};
    // A realised action is history: only the pending one is edited.
    if (c.status != kComInserido && !vazioComercial(c.original.value(QStringLiteral("COHDTREALIZACAO"))))
        return RowVerdict::refuse(QStringLiteral("Não é possível editar Ações Realizadas!"));
    if (!orcamentoExiste(c, false))
        return RowVerdict::refuse(QStringLiteral("Orçamento não encontrado."));
    const QVariant cliente = clienteDoNucleo(c, c.value(QStringLiteral("NUCCODIGO")));
    if (conta(c, QStringLiteral("SELECT COUNT(*) FROM COMACOES WHERE CEACODIGO = ? AND CLICODIGO = ?"),
            {c.value(QStringLiteral("CEACODIGO")), cliente})
        == 0)
        return RowVerdict::refuse(QStringLiteral("Ação inválida."));
    return {};
}

RowVerdict linhaComum(const RowChange& c, const char* quantidade, const char* desconto)
{
    if (!orcamentoExiste(c, true))
        return RowVerdict::refuse(QStringLiteral("Revisão do orçamento não encontrada."));
    if (!entre(c.value(QLatin1String(quantidade)), 0, 2147483647))
        return RowVerdict::refuse(QStringLiteral("Quantidade inválida."));
    if (!entre(c.value(QLatin1String(desconto)), 0, 100))
        return RowVerdict::refuse(QStringLiteral("Desconto inválido: informe um percentual entre 0 e 100."));
    if (!destinoDoCliente(c))
        return RowVerdict::refuse(QStringLiteral("Núcleo de destino inválido."));
    return {};
}

RowVerdict servicoOrcamento(const RowChange& c)
{
    if (c.status == kComExcluido)
        return {};
    const QVariant cliente = clienteDoNucleo(c, c.value(QStringLiteral("NUCCODIGO")));
    if (conta(c,
            QStringLiteral("SELECT COUNT(*) FROM SERVICO s JOIN NUCLEO n ON n.NUCCODIGO = s.NUCCODIGO "
                           "WHERE s.SERCODIGO = ? AND s.GRSCODIGO = ? AND n.CLICODIGO = ?"),
            {c.value(QStringLiteral("SERCODIGO")), c.value(QStringLiteral("GRSCODIGO")), cliente})
        == 0)
        return RowVerdict::refuse(QStringLiteral("Serviço inválido."));
    return linhaComum(c, "COSQUANTIDADE", "COSDESCONTO");
}

RowVerdict exameOrcamento(const RowChange& c)
{
    if (c.status == kComExcluido)
        return {};
    const QVariant cliente = clienteDoNucleo(c, c.value(QStringLiteral("NUCCODIGO")));
    if (conta(c, QStringLiteral("SELECT COUNT(*) FROM EXAME WHERE EXACODIGO = ? AND CLICODIGO = ?"),
            {c.value(QStringLiteral("EXACODIGO")), cliente})
        == 0)
        return RowVerdict::refuse(QStringLiteral("Exame inválido."));
    return linhaComum(c, "COEQUANTIDADE", "COEDESCONTO");
}

RowVerdict parcelaOrcamento(const RowChange& c)
{
    if (c.status == kComExcluido)
        return {};
    if (!orcamentoExiste(c, true))
        return RowVerdict::refuse(QStringLiteral("Revisão do orçamento não encontrada."));
    const QVariant valor = c.value(QStringLiteral("OCPVALOR"));
    if (!valor.isNull() && valor.toString().trimmed().startsWith(QLatin1Char('-')))
        return RowVerdict::refuse(QStringLiteral("Valor da parcela inválido."));
    return {};
}

RowVerdict arquivoRevisao(const RowChange& c)
{
    if (c.status == kComExcluido)
        return {};
    if (!orcamentoExiste(c, true))
        return RowVerdict::refuse(QStringLiteral("Revisão do orçamento não encontrada."));
    return {};
}

RowVerdict contatoPreCliente(const RowChange& c)
{
    if (c.status != kComExcluido && vazioComercial(c.value(QStringLiteral("CECNOME"))))
        return RowVerdict::refuse(QStringLiteral("Nome de Contato inválido!"));
    return {};
}

RowVerdict preCliente(const RowChange& c)
{
    if (c.status == kComExcluido)
        return {};
    if (!entre(c.value(QStringLiteral("CEPTPEEMPRESA")), 1, 4))
        return RowVerdict::refuse(QStringLiteral("Tipo de empresa inválido."));
    const QVariant principal = c.value(QStringLiteral("CECCODIGOPRINCIPAL"));
    if (!principal.isNull() && c.status != kComInserido
        && conta(c, QStringLiteral("SELECT COUNT(*) FROM COMEMPCONTATO WHERE CECCODIGO = ? AND CEPCODIGO = ?"),
               {principal, c.value(QStringLiteral("CEPCODIGO"))})
            == 0)
        return RowVerdict::refuse(QStringLiteral("O contato principal não é um contato deste pré-cliente."));
    return {};
}

RowVerdict tipoAcao(const RowChange& c)
{
    if (c.status == kComExcluido) {
        // The history names its types: a type in use stays (its rows would vanish from the history).
        const qint64 usos = conta(c,
            QStringLiteral("SELECT COUNT(DISTINCT CDONUMERO || '/' || CDOANO || '/' || NUCCODIGO) FROM "
                           "COMORCAMENTOHISTORICO WHERE CEACODIGO = ?"),
            {c.original.value(QStringLiteral("CEACODIGO"))});
        if (usos > 0)
            return RowVerdict::refuse(
                QStringLiteral("Ação em uso no histórico de %1 orçamento(s), não pode ser excluída.").arg(usos));
        return {};
    }
    if (vazioComercial(c.value(QStringLiteral("CEADESCRICAO"))))
        return RowVerdict::refuse(QStringLiteral("Descrição da ação inválida."));
    // -1 is a type of its own (as the quotes' closing, -1 to 100).
    if (!entre(c.value(QStringLiteral("CEAPCFECHAMENTO")), -1, 100))
        return RowVerdict::refuse(QStringLiteral("É necessário informar uma % de Fechamento válida!"));
    return {};
}

} // namespace regrascomercial

void registerComercialGuards(ProviderEngine& engine)
{
    using namespace regrascomercial;
    const QString s = QStringLiteral("TsmComercial");
    engine.setGuard(s, QStringLiteral("dspCadCliente"), preCliente);
    engine.setGuard(s, QStringLiteral("dspCadClienteContato"), contatoPreCliente);
    engine.setGuard(s, QStringLiteral("dspCadAcoes"), tipoAcao);
    engine.setGuard(s, QStringLiteral("dspOrcamento"), orcamento);
    engine.setGuard(s, QStringLiteral("dspVendOrcamento"), vendedorOrcamento);
    engine.setGuard(s, QStringLiteral("dspAcoesOrcamento"), acaoOrcamento);
    engine.setGuard(s, QStringLiteral("dspOrcamentoServico"), servicoOrcamento);
    engine.setGuard(s, QStringLiteral("dspOrcamentoExame"), exameOrcamento);
    engine.setGuard(s, QStringLiteral("dspParcelaOrcamentoServico"), parcelaOrcamento);
    engine.setGuard(s, QStringLiteral("dspArquivoRevisao"), arquivoRevisao);
}

} // namespace qv::appserver
