// TsmCadastro.GerarRecibo: the receipt of a walk-in client's exams. The
// receipt is numbered per núcleo (the núcleo's highest number plus one), stored
// in RECIBO with the payment details and the server's date, and every exam it
// pays is marked with its number (FEARECIBO of the clinical or complementary
// exam, found by its code and its exam). The whole receipt is taken or nothing:
// a núcleo or company of another customer, a company of another núcleo, a
// payment kind outside 1 to 4, a value that is not above zero, exam lists of
// different lengths or with a code that is not a number, an exam that is not
// the company's or one already receipted, a cheque or bank that is not a
// number, or a text longer than its column refuses it with the reason.
// Amounts are rounded to the cent.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include "platform/data/decimal.h"

#include <QSet>

#include <optional>

namespace qv::appserver {

namespace {

using qv::data::Decimal;

// Bounds of one receipt.
constexpr int kMaxExames = 1000;
constexpr double kMaxValor = 999999999.99;

// The codes of a comma text; nullopt when one is not a positive number.
std::optional<QVector<qint64>> codigos(const QString& texto)
{
    QVector<qint64> r;
    const QStringList partes = texto.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (partes.size() > kMaxExames)
        return std::nullopt;
    for (const QString& p : partes) {
        bool ok = false;
        const qint64 v = p.trimmed().toLongLong(&ok);
        if (!ok || v <= 0)
            return std::nullopt;
        r << v;
    }
    return r;
}

// A number typed in the cheque group (blank: none); false when it is not one.
bool numeroOpcional(const QString& texto, QVariant& valor)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        valor = QVariant();
        return true;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok || v < 0 || v > 2147483647LL)
        return false;
    valor = v;
    return true;
}

QString descricaoPagamento(int tipo)
{
    switch (tipo) {
    case 1:
        return QStringLiteral("Dinheiro");
    case 2:
        return QStringLiteral("Cheque");
    case 3:
        return QStringLiteral("Débito");
    default:
        return QStringLiteral("Crédito");
    }
}

bool GerarRecibo(MethodCall& c, int NucCodigo, int EmpCodigo, int RecTipoPagamento, double RecValor,
    const QString& RecReferente, const QString& Exames, const QString& ExaCodigo, const QString& RecEndereco,
    const QString& RecTelefone, const QString& RecBanco, const QString& RecCheque, const QString& RecIdentidade,
    QString& pRetorno)
{
    exigeNucleoDaSessao(c, NucCodigo);
    Database& d = c.server.db();
    auto recusa = [&](const QString& motivo) {
        pRetorno = motivo;
        return false;
    };
    if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPCODIGO = ? AND NUCCODIGO = ?"),
             {EmpCodigo, NucCodigo})
            .toLongLong()
        == 0)
        return recusa(
            QStringLiteral("Empresa %1 não encontrada no Núcleo de Serviços %2.").arg(EmpCodigo).arg(NucCodigo));
    if (RecTipoPagamento < 1 || RecTipoPagamento > 4)
        return recusa(QStringLiteral("Tipo de pagamento inválido: %1.").arg(RecTipoPagamento));
    Decimal valor;
    if (!(RecValor > 0) || RecValor > kMaxValor || !Decimal::tryFromDouble(RecValor, valor))
        return recusa(QStringLiteral("Valor do recibo inválido."));
    valor = valor.rescaled(2);
    if (valor.isZero())
        return recusa(QStringLiteral("Valor do recibo inválido."));
    const QString referente = RecReferente.trimmed();
    if (referente.isEmpty())
        return recusa(QStringLiteral("Informe a referência do pagamento."));
    const struct {
        const QString& texto;
        int tamanho;
        const char* nome;
    } textos[] = {{referente, 200, "Referente"}, {RecEndereco, 60, "Endereço"}, {RecTelefone, 10, "Telefone"},
        {RecIdentidade, 10, "RG"}};
    for (const auto& t : textos)
        if (t.texto.trimmed().size() > t.tamanho)
            return recusa(
                QStringLiteral("O campo %1 aceita até %2 caracteres.").arg(QString::fromUtf8(t.nome)).arg(t.tamanho));
    QVariant banco, cheque;
    if (!numeroOpcional(RecBanco, banco))
        return recusa(QStringLiteral("Banco do cheque inválido: %1.").arg(RecBanco.trimmed().left(20)));
    if (!numeroOpcional(RecCheque, cheque))
        return recusa(QStringLiteral("Número do cheque inválido: %1.").arg(RecCheque.trimmed().left(20)));

    const auto feas = codigos(Exames), exas = codigos(ExaCodigo);
    if (!feas || !exas || feas->size() != exas->size())
        return recusa(QStringLiteral("Lista de exames do recibo inválida."));
    if (feas->isEmpty())
        return recusa(QStringLiteral("Nenhum exame informado para o recibo."));

    // Each exam of the company, not yet receipted: the clinical or the
    // complementary one of that code and exam.
    struct Alvo {
        QString tabela;
        qint64 fea;
    };
    QVector<Alvo> alvos;
    QSet<QString> vistos;
    for (int i = 0; i < feas->size(); ++i) {
        const qint64 fea = feas->at(i), exa = exas->at(i);
        bool achou = false;
        for (const QString& tabela : {QStringLiteral("FUNEXAMECLINICO"), QStringLiteral("FUNEXAMECOMPLEMENTAR")}) {
            const auto linhas
                = d.query(QStringLiteral("SELECT f.EMPCODIGO, COALESCE(x.FEARECIBO, 0) FROM %1 x JOIN "
                                         "FUNCIONARIO f ON f.FUNCODIGO = x.FUNCODIGO WHERE x.FEACODIGO = ? "
                                         "AND x.EXACODIGO = ?")
                              .arg(tabela),
                    {fea, exa});
            if (linhas.isEmpty())
                continue;
            achou = true;
            if (linhas[0][0].toLongLong() != EmpCodigo)
                return recusa(QStringLiteral("O exame %1 não é da empresa %2: o recibo não foi emitido.")
                                  .arg(fea)
                                  .arg(EmpCodigo));
            if (linhas[0][1].toLongLong() != 0)
                return recusa(QStringLiteral("O exame %1 já consta no recibo %2: o recibo não foi emitido.")
                                  .arg(fea)
                                  .arg(linhas[0][1].toLongLong()));
            const QString chave = tabela + QLatin1Char(':') + QString::number(fea);
            if (!vistos.contains(chave)) {
                vistos.insert(chave);
                alvos.push_back({tabela, fea});
            }
        }
        if (!achou)
            return recusa(QStringLiteral("O exame %1 não foi encontrado: o recibo não foi emitido.").arg(fea));
    }

    Transaction tx(d);
    const qint64 numero
        = d.scalar(
               QStringLiteral("SELECT COALESCE(MAX(RECNUMERO), 0) + 1 FROM RECIBO WHERE NUCCODIGO = ?"), {NucCodigo})
              .toLongLong();
    auto texto = [](const QString& s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s.trimmed()); };
    d.exec(QStringLiteral("INSERT INTO RECIBO (RECNUMERO, NUCCODIGO, EMPCODIGO, RECTIPOPAGAMENTO, RECVALOR, "
                          "RECREFERENTE, RECCHEQUE, RECBANCO, RECIDENTIDADE, RECENDERECO, RECTELEFONE, RECDATA, "
                          "RECSTATUS, DESC_PAGAMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
        {numero, NucCodigo, EmpCodigo, RecTipoPagamento, valor.toDouble(), referente, cheque, banco,
            texto(RecIdentidade), texto(RecEndereco), texto(RecTelefone), dateTimeText(c.server.now()),
            descricaoPagamento(RecTipoPagamento)});
    for (const Alvo& a : alvos)
        d.exec(QStringLiteral("UPDATE %1 SET FEARECIBO = ? WHERE FEACODIGO = ?").arg(a.tabela), {numero, a.fea});
    tx.commit();
    pRetorno = QString::number(numero);
    return true;
}

} // namespace

void registerReciboMethods(MethodRegistry& r)
{
    implement<metodos::TsmCadastro::GerarRecibo>(r, GerarRecibo);
}

} // namespace qv::appserver
