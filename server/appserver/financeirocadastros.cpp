// The rules of the finance registers (categories, cost centres, accounts,
// payment conditions, movement types) that the generic providers cannot say:
// the checks of their screens, a parent of a category or cost centre that is
// one of the customer's and never the row itself nor one of its descendants (a
// cycle that the paths and the trees would never finish), and no delete of a
// row that titles, movements, splits, defaults or child rows still use. A
// client that skips the screens meets the same refusals here.
#include "server/appserver/providers.h"

#include <QStringList>

namespace qv::appserver {

namespace {

const QString kExcluido = QStringLiteral("deleted");

bool vazio(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// The customer the row belongs to: the session's, or for a session bound to
// none the row's own.
qint64 clienteDe(const RowChange& c)
{
    return c.scope.restricted ? c.scope.customer : c.value(QStringLiteral("CLICODIGO")).toLongLong();
}

// A field of the row after the change: what the change gives, else what is
// stored (the delta's original may carry the key only).
struct Linha {
    const RowChange& c;
    const char* tabela;
    const char* chave;
    QVariant operator()(const char* campo) const
    {
        const QString nome = QLatin1String(campo);
        if (c.status == QLatin1String("inserted") || c.changes(nome))
            return c.values.value(nome.toUpper());
        return c.db.scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(nome, QLatin1String(tabela), QLatin1String(chave)),
            {c.original.value(QLatin1String(chave))});
    }
};

// One kind of row that keeps a register's code: its table, the column that holds
// the code and what the message calls such rows.
struct Uso {
    const char* tabela;
    const char* coluna;
    const char* nome;
};

// The register rows that use the code, as "2 título(s), 1 movimento(s)"; empty
// when none does. Table and column names are ours, the code a bound value.
QString usos(Database& db, const QVariant& codigo, std::initializer_list<Uso> lista)
{
    QStringList partes;
    for (const Uso& u : lista) {
        const qint64 n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                       .arg(QLatin1String(u.tabela), QLatin1String(u.coluna)),
                               {codigo})
                             .toLongLong();
        if (n > 0)
            partes << QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(u.nome));
    }
    return partes.join(QStringLiteral(", "));
}

RowVerdict emUso(const QString& registro, const QString& lista)
{
    return RowVerdict::refuse(QStringLiteral("%1 em uso, não pode ser excluído(a): %2.").arg(registro, lista));
}

// A tree register: its table, key and parent columns.
struct Arvore {
    const char* tabela;
    const char* chave;
    const char* pai;
};

// Whether `pai` is `codigo` itself or lies below it in the tree.
bool ehDescendente(Database& db, const Arvore& a, qint64 codigo, qint64 pai)
{
    if (pai == codigo)
        return true;
    // UNION (not UNION ALL) ends on a cycle already stored; the depth bounds the walk.
    const QString sql = QStringLiteral("WITH RECURSIVE abaixo(c, n) AS (SELECT %2, 0 FROM %1 WHERE %3 = ? "
                                       "UNION SELECT x.%2, abaixo.n + 1 FROM %1 x JOIN abaixo ON x.%3 = abaixo.c "
                                       "WHERE abaixo.n < 200) SELECT COUNT(*) FROM abaixo WHERE c = ?")
                            .arg(QLatin1String(a.tabela), QLatin1String(a.chave), QLatin1String(a.pai));
    return db.scalar(sql, {codigo, pai}).toLongLong() > 0;
}

// The description and the parent of a category or cost centre being written.
RowVerdict confereArvore(const RowChange& c, const Arvore& a, const char* descricao, const QString& semDescricao,
    const QString& paiInvalido, const QString& ciclo)
{
    if ((c.status != QLatin1String("modified") || c.changes(QLatin1String(descricao)))
        && vazio(c.value(QLatin1String(descricao))))
        return RowVerdict::refuse(semDescricao);
    if (!c.changes(QLatin1String(a.pai)))
        return {};
    const qint64 pai = c.value(QLatin1String(a.pai)).toLongLong();
    if (pai == 0)
        return {};
    const qint64 doCliente = c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND CLICODIGO = ?")
                                             .arg(QLatin1String(a.tabela), QLatin1String(a.chave)),
                                     {pai, clienteDe(c)})
                                 .toLongLong();
    if (doCliente == 0)
        return RowVerdict::refuse(paiInvalido);
    // A new row has no descendants yet (its key is not assigned).
    const QVariant codigo = c.original.value(QLatin1String(a.chave));
    if (!codigo.isNull() && codigo.toLongLong() > 0 && ehDescendente(c.db, a, codigo.toLongLong(), pai))
        return RowVerdict::refuse(ciclo);
    return {};
}

const Arvore kCategorias{"FINCATEGORIA", "CATCODIGO", "CATPAI"};
const Arvore kCentrosCusto{"FINCENTROCUSTO", "CCUCODIGO", "CCUPAI"};

RowVerdict categoria(const RowChange& c)
{
    if (c.status == kExcluido) {
        const QString lista = usos(c.db, c.original.value(QStringLiteral("CATCODIGO")),
            {{"FINLANCAMENTO", "CATCODIGO", "título(s)"}, {"FINLANCAMENTOMOV", "CATCODIGO", "movimento(s)"},
                {"FINCATEGORIA", "CATPAI", "subcategoria(s)"}, {"EMPRESA", "CATCODIGO", "empresa(s)"},
                {"FATFINANCEIRO", "CATCODIGO", "faturamento(s)"}});
        return lista.isEmpty() ? RowVerdict{} : emUso(QStringLiteral("Categoria"), lista);
    }
    return confereArvore(c, kCategorias, "CATDESCRICAO", QStringLiteral("Descrição de categoria inválida. Verifique"),
        QStringLiteral("Categoria Pai inválida. Verifique!"),
        QStringLiteral("A Categoria Pai não pode ser a própria categoria nem uma de suas subcategorias. Verifique!"));
}

RowVerdict centroCusto(const RowChange& c)
{
    if (c.status == kExcluido) {
        const QString lista = usos(c.db, c.original.value(QStringLiteral("CCUCODIGO")),
            {{"FINLANCAMENTOCENTROCUSTO", "CCUCODIGO", "rateio(s) de título"},
                {"FINLANCAMENTOMOV", "CCUCODIGO", "movimento(s)"},
                {"FINCENTROCUSTO", "CCUPAI", "centro(s) de custo abaixo dele"}, {"EMPRESA", "CCUCODIGO", "empresa(s)"},
                {"PROFISSIONAL", "CCUCODIGO", "profissional(is)"}, {"FATFINANCEIRO", "CCUCODIGO", "faturamento(s)"}});
        return lista.isEmpty() ? RowVerdict{} : emUso(QStringLiteral("Centro de Custo"), lista);
    }
    return confereArvore(c, kCentrosCusto, "CCUDESCRICAO",
        QStringLiteral("Descrição do Centro de Custo inválida. Verifique!"),
        QStringLiteral("Centro de Custo Pai inválido. Verifique!"),
        QStringLiteral("O Centro de Custo Pai não pode ser o próprio centro de custo nem um dos que estão abaixo dele. "
                       "Verifique!"));
}

bool ehMarca(const QVariant& v)
{
    return v.isNull() || v.toLongLong() == 0 || v.toLongLong() == 1;
}

RowVerdict contaCorrente(const RowChange& c)
{
    if (c.status == kExcluido) {
        const QString lista = usos(c.db, c.original.value(QStringLiteral("CCOCODIGO")),
            {{"FINLANCAMENTO", "CCOCODIGO", "título(s)"}, {"FINLANCAMENTOMOV", "CCOCODIGO", "movimento(s)"},
                {"EMPRESA", "CCOCODIGO", "empresa(s)"}, {"PROFISSIONAL", "CCOCODIGO", "profissional(is)"},
                {"FATFINANCEIRO", "CCOCODIGO", "faturamento(s)"}});
        return lista.isEmpty() ? RowVerdict{} : emUso(QStringLiteral("Conta Corrente"), lista);
    }
    const Linha v{c, "FINCONTACORRENTE", "CCOCODIGO"};
    if (vazio(v("CCODESCRICAO")))
        return RowVerdict::refuse(QStringLiteral("Descrição da Conta Corrente inválida. Verifique!"));
    const QVariant tipo = v("CCOTIPO");
    if (tipo.isNull() || tipo.toLongLong() < 0 || tipo.toLongLong() > 2)
        return RowVerdict::refuse(QStringLiteral("Tipo de Conta inválido. Verifique!"));
    for (const char* marca : {"CCOEMITEBOLETO", "CCOHOMOLOGADO", "CCOBOLETOREGISTRADO", "CCOATIVO"})
        if (!ehMarca(v(marca)))
            return RowVerdict::refuse(QStringLiteral("Valor inválido em %1.").arg(QLatin1String(marca)));
    if (tipo.toLongLong() == 0) {
        // A bank account: its agency, number and digit (the screen's checks, in its order).
        if (vazio(v("CCOAGENCIA")))
            return RowVerdict::refuse(QStringLiteral("Código da Agência inválida. Verifique!"));
        if (vazio(v("CCONUMERO")))
            return RowVerdict::refuse(QStringLiteral("Conta Corrente inválida. Verifique!"));
        if (vazio(v("CCODIGCONTA")))
            return RowVerdict::refuse(QStringLiteral("Digito da Conta Corrente inválida. Verifique!"));
    }
    return {};
}

RowVerdict condicaoPagamento(const RowChange& c)
{
    if (c.status == kExcluido) {
        const QString lista = usos(c.db, c.original.value(QStringLiteral("CP_CODIGO")),
            {{"FINLANCAMENTO", "CP_CODIGO", "título(s)"}, {"EMPRESA", "CP_CODIGO", "empresa(s)"},
                {"PROFISSIONAL", "CP_CODIGO", "profissional(is)"}, {"FATFINANCEIRO", "CP_CODIGO", "faturamento(s)"}});
        return lista.isEmpty() ? RowVerdict{} : emUso(QStringLiteral("Condição de Pagamento"), lista);
    }
    const Linha v{c, "FINCONDPAGAMENTO", "CP_CODIGO"};
    if (vazio(v("CP_DESCRICAO")))
        return RowVerdict::refuse(QStringLiteral("Informe a Descrição do Pagamento!"));
    for (const char* campo : {"CP_QTDADE", "CP_TODODIA"})
        if (v(campo).toLongLong() < 0)
            return RowVerdict::refuse(QStringLiteral("Valor inválido em %1.").arg(QLatin1String(campo)));
    if (v("CP_TODODIA").toLongLong() > 31)
        return RowVerdict::refuse(QStringLiteral("Dia Fixo inválido. Verifique!"));
    return {};
}

RowVerdict tipoMovimento(const RowChange& c)
{
    if (c.status == kExcluido) {
        const QString lista = usos(
            c.db, c.original.value(QStringLiteral("TMVCODIGO")), {{"FINLANCAMENTOMOV", "TMVCODIGO", "movimento(s)"}});
        return lista.isEmpty() ? RowVerdict{} : emUso(QStringLiteral("Tipo de Movimento"), lista);
    }
    const Linha v{c, "FINTIPOMOVIMENTO", "TMVCODIGO"};
    if (vazio(v("TMVDESCRICAO")))
        return RowVerdict::refuse(QStringLiteral("Informe a Descrição do Movimento!"));
    const qint64 sinal = v("TMVSINAL").toLongLong();
    if (sinal != 1 && sinal != -1)
        return RowVerdict::refuse(QStringLiteral("Sinal do Movimento inválido. Verifique!"));
    const qint64 acao = v("TMVACAOMOV").toLongLong();
    if (acao < 1 || acao > 7)
        return RowVerdict::refuse(QStringLiteral("Ação do Movimento inválida. Verifique!"));
    if (!ehMarca(v("TMVMOVIMENTACAIXA")))
        return RowVerdict::refuse(QStringLiteral("Valor inválido em TMVMOVIMENTACAIXA."));
    return {};
}

} // namespace

void registerFinanceiroCadastroGuards(ProviderEngine& engine)
{
    const QString financeiro = QStringLiteral("TsmFinanceiro");
    engine.setGuard(financeiro, QStringLiteral("dspCategoria"), categoria);
    engine.setGuard(financeiro, QStringLiteral("dspCentroCusto"), centroCusto);
    engine.setGuard(financeiro, QStringLiteral("dspContaCorrente"), contaCorrente);
    engine.setGuard(financeiro, QStringLiteral("dspCondPagamento"), condicaoPagamento);
    engine.setGuard(financeiro, QStringLiteral("dspTipoMovimento"), tipoMovimento);
}

} // namespace qv::appserver
