/*
 * Reads a bank remittance of fixed-width records into a Remessa and writes the return file that
 * answers it, in the 240 or the 400 position layout. LeRemessa splits and measures the lines
 * through linhas, then hands them to le240 or le400, which stop at the first broken rule by
 * throwing ArquivoInvalido. GeraRetorno takes that Remessa, asks the caller for an outcome per
 * title, turns it into codes with CodigoDoResultado and fills records through Saida. Danifica
 * works last, on the finished bytes. Linha and Saida share one convention, 1-based positions with
 * both ends included, so the numbers in the calls can be compared directly with a layout table.
 */
#include "server/bank-standin/banco.h"

#include <QList>
#include <QStringList>

namespace qv::standin::banco {

namespace {

// Callers use this as an exit: the code after a failed check relies on the throw, for example to
// index a line whose existence was just tested. Line numbers are 1-based.
[[noreturn]] void falha(int linha, const QString& texto)
{
    throw ArquivoInvalido(QStringLiteral("linha %1: %2").arg(linha).arg(texto).toStdString());
}

// One line of a file, read by the layout's positions (1-based, both ends included).
struct Linha {
    QByteArray b;
    int numero = 0;
    // Latin-1 maps one byte to one character, so positions counted in bytes stay right for
    // accented names. Position 1 is index 0, hence a(8, 8) is mid(7, 1).
    QString a(int ini, int fim) const { return QString::fromLatin1(b.mid(ini - 1, fim - ini + 1)); }
    QString t(int ini, int fim) const { return a(ini, fim).trimmed(); }
    // Builds the number digit by digit and refuses anything else, so a blank field is an error and
    // not zero. The widest field read here has 17 digits, which fits a qint64.
    qint64 n(int ini, int fim) const
    {
        const QString s = a(ini, fim);
        qint64 v = 0;
        for (QChar c : s) {
            if (!c.isDigit())
                falha(numero, QStringLiteral("posições %1-%2 não numéricas: \"%3\"").arg(ini).arg(fim).arg(s));
            v = v * 10 + c.digitValue();
        }
        return v;
    }
    // Takes eight positions as ddMMyyyy and six as ddMMyy in the 2000s, so "150325" is 15 March
    // 2025. All zeros mean that no date was given and return a null QDate; a blank field is
    // refused.
    QDate d(int ini, int fim) const
    {
        const QString s = a(ini, fim);
        if (s.count(QLatin1Char('0')) == s.size())
            return QDate();
        const QDate x = s.size() == 8 ? QDate::fromString(s, QStringLiteral("ddMMyyyy"))
                                      : QDate(2000 + s.mid(4, 2).toInt(), s.mid(2, 2).toInt(), s.left(2).toInt());
        if (!x.isValid())
            falha(numero, QStringLiteral("data inválida nas posições %1-%2: \"%3\"").arg(ini).arg(fim).arg(s));
        return x;
    }
};

// Splits the file into numbered records and sets tamanho from the first one. The readers cut
// fields without checking bounds, so they depend on the equal length enforced here.
QList<Linha> linhas(const QByteArray& arquivo, int& tamanho)
{
    // The limit is 64 MiB, tested before the split makes a copy of each line.
    if (arquivo.size() > (qint64(64) << 20))
        throw ArquivoInvalido("arquivo grande demais");
    QList<Linha> out;
    const QList<QByteArray> partes = arquivo.split('\n');
    for (int i = 0; i < partes.size(); ++i) {
        QByteArray l = partes.at(i);
        // Both CRLF and LF endings are accepted; the carriage return must go before the length is
        // measured, or a 240 position record would count 241.
        if (l.endsWith('\r'))
            l.chop(1);
        // The newline that ends the file leaves one empty piece, which is dropped. An empty line
        // elsewhere is kept and then fails the length test under its own number.
        if (l.isEmpty() && i == partes.size() - 1)
            break;
        out.append({l, i + 1});
    }
    if (out.isEmpty())
        throw ArquivoInvalido("arquivo vazio");
    tamanho = int(out.first().b.size());
    if (tamanho != 240 && tamanho != 400)
        falha(1, QStringLiteral("tamanho %1 não é CNAB 240 nem 400").arg(tamanho));
    for (const Linha& l : out)
        if (l.b.size() != tamanho)
            falha(l.numero, QStringLiteral("tem %1 posições, não %2").arg(l.b.size()).arg(tamanho));
    return out;
}

// Walks the lines with one index i: file header, batch header, pairs of P and Q segments, batch
// trailer, file trailer. The order is fixed and there is exactly one batch.
Remessa le240(const QList<Linha>& ls)
{
    Remessa r;
    r.tamanho = 240;
    const Linha& h = ls.first();
    // Position 143 tells the direction: "1" is a remittance, while GeraRetorno writes "2" there,
    // so a return file is refused.
    if (h.a(8, 8) != QLatin1String("0") || h.a(143, 143) != QLatin1String("1"))
        falha(1, QStringLiteral("não é o header de uma remessa"));
    r.banco = int(h.n(1, 3));
    r.inscricaoEmpresa = h.a(19, 32);
    r.convenio = h.t(33, 52);
    r.agencia = h.a(53, 57);
    r.conta = h.a(59, 70);
    r.contaDv = h.a(71, 71);
    r.nomeEmpresa = h.t(73, 102);
    r.geracao = h.d(144, 151);
    r.numero = h.n(158, 163);
    if (h.a(164, 166) != QLatin1String("087"))
        falha(1, QStringLiteral("versão do layout \"%1\"").arg(h.a(164, 166)));
    int i = 1;
    // Four lines are the least possible: two headers and two trailers, with no title between them.
    // The size is tested first so that at(i) stays in range.
    if (ls.size() < 4 || ls.at(i).a(8, 8) != QLatin1String("1"))
        falha(2, QStringLiteral("falta o header de lote"));
    const Linha& hl = ls.at(i);
    // The batch repeats the file's sequence number in a wider field; both are compared as numbers,
    // so the different zero padding does not matter.
    if (hl.a(9, 9) != QLatin1String("R") || hl.n(184, 191) != r.numero)
        falha(2, QStringLiteral("header de lote não confere com o de arquivo"));
    ++i;
    qint64 seq = 0;
    while (i < ls.size() && ls.at(i).a(8, 8) == QLatin1String("3")) {
        const Linha& p = ls.at(i);
        // The test for a following line comes before at(i + 1), so a file that ends after a P
        // segment is reported and not read past its end.
        if (p.a(14, 14) != QLatin1String("P") || i + 1 >= ls.size() || ls.at(i + 1).a(14, 14) != QLatin1String("Q"))
            falha(p.numero, QStringLiteral("esperava os segmentos P e Q"));
        const Linha& q = ls.at(i + 1);
        // P and Q share one running count: the first title has 1 and 2, the second 3 and 4. After
        // the loop seq is therefore the number of segment records, which the trailer check uses.
        if (p.n(9, 13) != ++seq || q.n(9, 13) != ++seq)
            falha(p.numero, QStringLiteral("sequência de registros do lote"));
        TituloRemessa t;
        t.linha = p.numero;
        t.movimento = p.a(16, 17);
        t.nossoNumero = p.t(38, 57);
        t.carteira = p.a(58, 58);
        t.numeroDocumento = p.t(63, 77);
        t.vencimento = p.d(78, 85);
        t.valorCentavos = p.n(86, 100);
        t.especie = p.a(107, 108);
        t.aceite = p.a(109, 109);
        t.emissao = p.d(110, 117);
        // Interest is read when its code is "1"; with another code the date stays null and the
        // daily amount 0, whatever the fields hold.
        if (p.a(118, 118) == QLatin1String("1")) {
            t.dataJuros = p.d(119, 126);
            t.jurosDiaCentavos = p.n(127, 141);
        }
        t.abatimentoCentavos = p.n(181, 195);
        t.seuNumero = p.t(196, 220);
        t.tipoInscricao = int(q.n(18, 18));
        t.inscricao = q.a(19, 33);
        t.nome = q.t(34, 73);
        t.endereco = q.t(74, 113);
        t.bairro = q.t(114, 128);
        t.cep = q.a(129, 136);
        t.cidade = q.t(137, 151);
        t.uf = q.t(152, 153);
        r.titulos.append(t);
        i += 2;
    }
    if (i >= ls.size() || ls.at(i).a(8, 8) != QLatin1String("5"))
        falha(i < ls.size() ? ls.at(i).numero : ls.last().numero, QStringLiteral("falta o trailer de lote"));
    const Linha& tl = ls.at(i);
    // The count in the trailer includes the batch header and the trailer itself: with one title
    // seq is 2 and the field must say 4.
    if (tl.n(18, 23) != seq + 2)
        falha(tl.numero, QStringLiteral("o trailer de lote conta %1 registros").arg(tl.n(18, 23)));
    if (tl.n(24, 29) != r.titulos.size())
        falha(tl.numero, QStringLiteral("o trailer de lote conta %1 títulos").arg(tl.n(24, 29)));
    // The total is taken as the trailer states it, whereas le400 adds up the titles.
    r.totalCentavos = tl.n(30, 46);
    ++i;
    // The file trailer has to be the last line, so a second batch or lines after the trailer are
    // refused here.
    if (i != ls.size() - 1 || ls.at(i).a(8, 8) != QLatin1String("9"))
        falha(i < ls.size() ? ls.at(i).numero : ls.last().numero, QStringLiteral("falta o trailer de arquivo"));
    // The file trailer counts all the lines, headers and trailers included, and must declare one
    // batch.
    if (ls.at(i).n(24, 29) != ls.size() || ls.at(i).n(18, 23) != 1)
        falha(ls.at(i).numero, QStringLiteral("o trailer de arquivo não confere"));
    r.registros = int(ls.size());
    return r;
}

// Reads a header, one detail line per title and a trailer. The bank number in the header picks the
// positions, since the two banks accepted here place several fields differently.
Remessa le400(const QList<Linha>& ls)
{
    Remessa r;
    r.tamanho = 400;
    const Linha& h = ls.first();
    if (h.a(1, 9) != QLatin1String("01REMESSA") || h.a(12, 19) != QLatin1String("COBRANCA"))
        falha(1, QStringLiteral("não é o header de uma remessa"));
    r.banco = int(h.n(77, 79));
    r.nomeEmpresa = h.t(47, 76);
    r.geracao = h.d(95, 100);
    // For 237 the branch and account come from the detail lines. For 341 they are in the header,
    // and numero keeps its 0 because no sequence is read.
    if (r.banco == 237) {
        r.convenio = h.a(27, 46);
        if (h.a(109, 110) != QLatin1String("MX"))
            falha(1, QStringLiteral("identificação do sistema"));
        r.numero = h.n(111, 117);
    } else if (r.banco == 341) {
        r.agencia = h.a(27, 30);
        r.conta = h.a(33, 37);
        r.contaDv = h.a(38, 38);
    } else {
        falha(1, QStringLiteral("banco %1 sem CNAB 400 aqui").arg(r.banco));
    }
    // Each record carries its own line number in the last six positions, the header being 1. This
    // runs over the whole file, trailer included, before any title is read.
    for (int i = 0; i < ls.size(); ++i)
        if (ls.at(i).n(395, 400) != i + 1)
            falha(ls.at(i).numero, QStringLiteral("número do registro %1").arg(ls.at(i).n(395, 400)));
    // The bounds leave out the header and the last line. The last line is tested after the loop,
    // so a file whose final record is a detail fails there as lacking its trailer.
    for (int i = 1; i + 1 < ls.size(); ++i) {
        const Linha& d = ls.at(i);
        if (d.a(1, 1) != QLatin1String("1"))
            falha(d.numero, QStringLiteral("esperava um registro de detalhe"));
        TituloRemessa t;
        t.linha = d.numero;
        t.seuNumero = d.t(38, 62);
        if (r.banco == 237) {
            t.carteira = d.a(22, 24);
            // A zero branch leaves the value from an earlier title in place. Branch and account
            // belong to the whole Remessa, so with several titles the later lines overwrite the
            // earlier ones.
            if (d.a(25, 29).toInt() != 0)
                r.agencia = d.a(25, 29);
            r.conta = d.a(30, 36);
            r.contaDv = d.a(37, 37);
            t.nossoNumero = d.a(71, 81);
            t.nossoNumeroDv = d.a(82, 82);
            t.nome = d.t(235, 274);
            t.cep = d.a(327, 334);
        } else {
            // The company's registration comes from the details for this bank. For 237 it is not
            // read and stays empty, a case GeraRetorno handles when it writes its own details.
            r.inscricaoEmpresa = d.a(4, 17);
            t.nossoNumero = d.a(63, 70);
            t.carteira = d.a(84, 86);
            t.nome = d.t(235, 264);
            t.bairro = d.t(315, 326);
            t.cep = d.a(327, 334);
            t.cidade = d.t(335, 349);
            t.uf = d.t(350, 351);
            t.dataJuros = d.d(386, 391);
        }
        t.movimento = d.a(109, 110);
        t.numeroDocumento = d.t(111, 120);
        t.vencimento = d.d(121, 126);
        t.valorCentavos = d.n(127, 139);
        t.especie = d.a(148, 149);
        t.aceite = d.a(150, 150);
        t.emissao = d.d(151, 156);
        t.jurosDiaCentavos = d.n(161, 173);
        t.abatimentoCentavos = d.n(206, 218);
        t.tipoInscricao = int(d.n(219, 220));
        t.inscricao = d.a(221, 234);
        t.endereco = d.t(275, 314);
        r.titulos.append(t);
        // No total is read from this layout's trailer, so it is summed from the face values.
        r.totalCentavos += t.valorCentavos;
    }
    if (ls.size() < 2 || ls.last().a(1, 1) != QLatin1String("9"))
        falha(ls.last().numero, QStringLiteral("falta o trailer"));
    r.registros = int(ls.size());
    return r;
}

// A record being written: blanks, then fields by position.
struct Saida {
    explicit Saida(int n) : s(n, QLatin1Char(' ')) { }
    QString s;
    // Pads with blanks on the right or cuts to the field's width, so the replacement is as long as
    // what it replaces and later positions do not shift. "ABC" in five positions becomes "ABC" and
    // two blanks.
    void a(int ini, int fim, const QString& v)
    {
        s.replace(ini - 1, fim - ini + 1, v.leftJustified(fim - ini + 1, QLatin1Char(' '), true));
    }
    // Pads with zeros on the left: 250 in five positions is "00250". The value has to fit, since a
    // longer one is cut after the field's width and loses its last digits.
    void n(int ini, int fim, qint64 v)
    {
        s.replace(ini - 1, fim - ini + 1, QString::number(v).rightJustified(fim - ini + 1, QLatin1Char('0'), true));
    }
    // An invalid date is written as zeros, the same form that Linha::d reads back as no date.
    void d8(int ini, const QDate& d)
    {
        a(ini, ini + 7, d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QStringLiteral("00000000"));
    }
    void d6(int ini, const QDate& d)
    {
        a(ini, ini + 5, d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QStringLiteral("000000"));
    }
};

} // namespace

// The call to linhas must come first because it sets tamanho. It lets through 240 and 400 alone,
// so the second branch needs no test.
Remessa LeRemessa(const QByteArray& arquivo)
{
    int tamanho = 0;
    const QList<Linha> ls = linhas(arquivo, tamanho);
    return tamanho == 240 ? le240(ls) : le400(ls);
}

// An empty ocorrencia is the signal that makes GeraRetorno throw. The reason stays empty for a
// rejection, because it comes from the caller's Desfecho.
Codigo CodigoDoResultado(int banco, Resultado r)
{
    // The bank number decides, not the size of the file: the banks outside this pair get a reason
    // code with a liquidation or a write-off.
    const bool b400 = banco == 237 || banco == 341;
    switch (r) {
    case Resultado::Registrado:
        return {QStringLiteral("02"), QString()};
    case Resultado::Liquidado:
        return {QStringLiteral("06"), b400 ? QString() : QStringLiteral("04")};
    case Resultado::LiquidadoParcial:
        if (banco == 237)
            return {};
        return banco == 341 ? Codigo{QStringLiteral("07"), QString()}
                            : Codigo{QStringLiteral("06"), QStringLiteral("02")};
    case Resultado::LiquidadoOnLine:
        return {};
    case Resultado::Rejeitado:
        return {QStringLiteral("03"), QString()};
    case Resultado::Baixado:
        return {QStringLiteral("09"), b400 ? QString() : QStringLiteral("10")};
    }
    return {};
}

// Works in two passes. The first settles the outcome, amounts and credit date of all the titles,
// so an outcome without a code throws before any record is built; the second writes the records.
QByteArray GeraRetorno(const Remessa& rem, const std::function<Desfecho(const TituloRemessa&, int)>& desfecho,
    const QDate& data, int numeroRetorno)
{
    const int tam = rem.tamanho;
    // Zero-padded to three digits, so bank 1 is written "001".
    const QString banco = QStringLiteral("%1").arg(rem.banco, 3, 10, QLatin1Char('0'));
    QStringList out;
    struct Linhado {
        Desfecho d;
        Codigo c;
        qint64 pago;
        QDate credito;
    };
    // Runs parallel to rem.titulos: the entry at index i belongs to the title at i, and both
    // writing loops rely on this.
    QVector<Linhado> ds;
    qint64 total = 0;
    for (int i = 0; i < rem.titulos.size(); ++i) {
        const TituloRemessa& t = rem.titulos.at(i);
        Linhado x{desfecho(t, i), {}, 0, {}};
        x.c = CodigoDoResultado(rem.banco, x.d.resultado);
        if (x.c.ocorrencia.isEmpty())
            throw ArquivoInvalido(
                QStringLiteral("o layout do banco %1 não tem código para esse resultado").arg(banco).toStdString());
        if (x.d.resultado == Resultado::Rejeitado)
            x.c.motivo = x.d.motivo;
        const bool paga = x.d.resultado == Resultado::Liquidado || x.d.resultado == Resultado::LiquidadoParcial
            || x.d.resultado == Resultado::LiquidadoOnLine;
        // A negative pagoCentavos asks for the default: a face value of 10000 with 150 of interest
        // gives 10150. An explicit 0 is kept as a real amount, and an unpaid title gets 0.
        x.pago = paga ? (x.d.pagoCentavos >= 0 ? x.d.pagoCentavos : t.valorCentavos + x.d.jurosCentavos) : 0;
        // Interest given with an unpaid outcome is dropped, so the record cannot show interest
        // without a payment.
        if (!paga)
            x.d.jurosCentavos = 0;
        x.credito = paga ? (x.d.credito.isValid() ? x.d.credito : data.addDays(1)) : QDate();
        // Adds the face value whatever the outcome, rejected titles included; the trailers carry
        // this sum and not the amount paid.
        total += t.valorCentavos;
        ds.append(x);
    }
    if (tam == 240) {
        Saida h(240);
        h.a(1, 3, banco);
        h.n(4, 7, 0);
        h.a(8, 8, QStringLiteral("0"));
        h.n(18, 18, 2);
        h.a(19, 32, rem.inscricaoEmpresa);
        h.a(33, 52, rem.convenio);
        h.a(53, 57, rem.agencia);
        h.a(59, 70, rem.conta);
        h.a(71, 71, rem.contaDv);
        h.a(73, 102, rem.nomeEmpresa);
        h.a(103, 132, QStringLiteral("BANCO"));
        h.a(143, 143, QStringLiteral("2"));
        h.d8(144, data);
        h.a(152, 157, QStringLiteral("080000"));
        h.n(158, 163, numeroRetorno);
        h.a(164, 166, QStringLiteral("087"));
        h.a(167, 171, QStringLiteral("01600"));
        out << h.s;
        Saida l(240);
        l.a(1, 3, banco);
        l.n(4, 7, 1);
        l.a(8, 8, QStringLiteral("1"));
        // "T" marks the batch as a return, where le240 expects "R" in a remittance.
        l.a(9, 9, QStringLiteral("T"));
        l.a(10, 11, QStringLiteral("01"));
        l.a(14, 16, QStringLiteral("045"));
        l.n(18, 18, 2);
        // The leading zero widens the 14 positions read from the file header to the 15 of this
        // field.
        l.a(19, 33, QStringLiteral("0") + rem.inscricaoEmpresa);
        l.a(34, 53, rem.convenio);
        l.a(54, 58, rem.agencia);
        l.a(60, 71, rem.conta);
        l.a(72, 72, rem.contaDv);
        l.a(74, 103, rem.nomeEmpresa);
        l.n(184, 191, numeroRetorno);
        l.d8(192, data);
        l.d8(200, data.addDays(1));
        out << l.s;
        // Numbers the T and U records of the batch in one sequence, as le240 expects for P and Q.
        int seq = 0;
        for (int i = 0; i < rem.titulos.size(); ++i) {
            const TituloRemessa& t = rem.titulos.at(i);
            const Linhado& x = ds.at(i);
            Saida s(240);
            s.a(1, 3, banco);
            s.n(4, 7, 1);
            s.a(8, 8, QStringLiteral("3"));
            s.n(9, 13, ++seq);
            s.a(14, 14, QStringLiteral("T"));
            s.a(16, 17, x.c.ocorrencia);
            s.a(18, 22, rem.agencia);
            s.a(24, 35, rem.conta);
            s.a(36, 36, rem.contaDv);
            s.a(38, 57, t.nossoNumero);
            s.a(58, 58, t.carteira);
            s.a(59, 73, t.numeroDocumento);
            s.d8(74, t.vencimento);
            s.n(82, 96, t.valorCentavos);
            s.a(97, 99, banco);
            s.n(100, 104, 0);
            s.a(106, 130, t.seuNumero);
            s.a(131, 132, QStringLiteral("09"));
            s.n(133, 133, t.tipoInscricao);
            s.a(134, 148, t.inscricao);
            s.a(149, 188, t.nome);
            s.n(189, 198, 0);
            s.n(199, 213, 250);
            // Blank unless the code table or a rejection supplied a reason.
            s.a(214, 223, x.c.motivo);
            out << s.s;
            Saida u(240);
            u.a(1, 3, banco);
            u.n(4, 7, 1);
            u.a(8, 8, QStringLiteral("3"));
            u.n(9, 13, ++seq);
            u.a(14, 14, QStringLiteral("U"));
            u.a(16, 17, x.c.ocorrencia);
            u.n(18, 32, x.d.jurosCentavos);
            u.n(33, 47, 0);
            u.n(48, 62, 0);
            u.n(63, 77, 0);
            u.n(78, 92, x.pago);
            // The amount paid less the 250 written at 199 to 213 of the T record: 10150 gives
            // 9900. The test keeps an unpaid title at zero.
            u.n(93, 107, x.pago > 0 ? x.pago - 250 : 0);
            u.n(108, 122, 0);
            u.n(123, 137, 0);
            u.d8(138, data);
            u.d8(146, x.credito);
            out << u.s;
        }
        Saida tl(240);
        tl.a(1, 3, banco);
        tl.n(4, 7, 1);
        tl.a(8, 8, QStringLiteral("5"));
        // The batch header and this trailer are added to the T and U records.
        tl.n(18, 23, seq + 2);
        tl.n(24, 29, rem.titulos.size());
        tl.n(30, 46, total);
        out << tl.s;
        Saida ta(240);
        ta.a(1, 3, banco);
        ta.a(4, 7, QStringLiteral("9999"));
        ta.a(8, 8, QStringLiteral("9"));
        ta.n(18, 23, 1);
        // Adds the two headers and two trailers: one title gives 2 + 4 = 6 lines.
        ta.n(24, 29, seq + 4);
        out << ta.s;
    } else {
        // Anything but 237 takes the other bank's positions here; le400 has already refused banks
        // other than 237 and 341.
        const bool bradesco = rem.banco == 237;
        int seq = 0;
        Saida h(400);
        h.a(1, 9, QStringLiteral("02RETORNO"));
        h.a(10, 11, QStringLiteral("01"));
        h.a(12, 26, QStringLiteral("COBRANCA"));
        if (bradesco) {
            h.a(27, 46, rem.convenio);
        } else {
            h.a(27, 30, rem.agencia);
            h.n(31, 32, 0);
            h.a(33, 37, rem.conta);
            h.a(38, 38, rem.contaDv);
        }
        h.a(47, 76, rem.nomeEmpresa);
        h.a(77, 79, banco);
        h.a(80, 94, bradesco ? QStringLiteral("BRADESCO") : QStringLiteral("BANCO ITAU SA"));
        h.d6(95, data);
        if (bradesco) {
            h.a(101, 108, QStringLiteral("01600000"));
            h.n(109, 113, numeroRetorno);
            h.d6(380, data.addDays(1));
        } else {
            h.a(101, 105, QStringLiteral("01600"));
            h.a(106, 108, QStringLiteral("BPI"));
            h.n(109, 113, numeroRetorno);
            h.d6(114, data.addDays(1));
        }
        h.n(395, 400, ++seq);
        out << h.s;
        for (int i = 0; i < rem.titulos.size(); ++i) {
            const TituloRemessa& t = rem.titulos.at(i);
            const Linhado& x = ds.at(i);
            Saida d(400);
            d.a(1, 1, QStringLiteral("1"));
            d.n(2, 3, 2);
            // For 237 le400 leaves this empty, and zeros keep the field numeric where blanks would
            // not.
            d.a(4, 17, rem.inscricaoEmpresa.isEmpty() ? QStringLiteral("00000000000000") : rem.inscricaoEmpresa);
            d.a(38, 62, t.seuNumero);
            if (bradesco) {
                d.n(18, 20, 0);
                // The parts fill the 17 positions exactly: 1 + 3 + 5 + 7 + 1. Portfolio "009",
                // branch "01234", account "0056789" and digit "0" give "00090123400567890", so the
                // leading zeros kept by le400 matter.
                d.a(21, 37, QStringLiteral("0") + t.carteira + rem.agencia + rem.conta + rem.contaDv);
                d.n(63, 70, 0);
                d.a(71, 81, t.nossoNumero);
                d.a(82, 82, t.nossoNumeroDv);
                // The field has one position, so the last digit of the portfolio is used: "009"
                // gives "9".
                d.a(108, 108, t.carteira.right(1));
                d.a(127, 146, t.nossoNumero + t.nossoNumeroDv);
                d.a(319, 328, x.c.motivo);
            } else {
                d.a(18, 21, rem.agencia);
                d.n(22, 23, 0);
                d.a(24, 28, rem.conta);
                d.a(29, 29, rem.contaDv);
                d.a(63, 70, t.nossoNumero);
                d.a(83, 85, t.carteira);
                d.a(86, 93, t.nossoNumero);
                d.a(108, 108, QStringLiteral("I"));
                d.a(127, 134, t.nossoNumero);
                d.a(325, 354, t.nome);
                d.a(378, 385, x.c.motivo);
            }
            d.a(109, 110, x.c.ocorrencia);
            d.d6(111, data);
            d.a(117, 126, t.numeroDocumento);
            d.d6(147, t.vencimento);
            d.n(153, 165, t.valorCentavos);
            d.a(166, 168, banco);
            d.n(169, 173, 0);
            d.a(174, 175, t.especie);
            d.n(176, 188, 250);
            d.n(189, 201, 0);
            d.n(202, 214, 0);
            d.n(215, 227, 0);
            d.n(228, 240, 0);
            d.n(241, 253, 0);
            // Bradesco gives the total paid; Itaú the principal, the interest apart.
            d.n(254, 266, bradesco ? x.pago : std::max<qint64>(0, x.pago - x.d.jurosCentavos));
            // For 10150 paid with 150 of interest, 237 shows 10150 in the previous field and 341
            // shows 10000; this field is 150 for both.
            d.n(267, 279, x.d.jurosCentavos);
            d.n(280, 292, 0);
            d.d6(296, x.credito);
            d.n(395, 400, ++seq);
            out << d.s;
        }
        Saida tr(400);
        tr.a(1, 4, QStringLiteral("9201"));
        tr.a(5, 7, banco);
        tr.n(18, 25, rem.titulos.size());
        tr.n(26, 39, total);
        // The count began at 1 with the header, so the trailer's number equals the number of
        // lines: 3 for one title.
        tr.n(395, 400, ++seq);
        out << tr.s;
    }
    // One byte per character again, so a record has exactly tam bytes before its CRLF.
    QByteArray b;
    for (const QString& s : out)
        b += s.toLatin1() + "\r\n";
    return b;
}

// Expects the output of GeraRetorno. Splitting at the line feed leaves the carriage return on each
// line, which the sizes and cuts below take into account.
QByteArray Danifica(const QByteArray& retorno, Dano dano)
{
    QList<QByteArray> ls = retorno.split('\n');
    if (!ls.isEmpty() && ls.last().isEmpty())
        ls.removeLast();
    switch (dano) {
    case Dano::Truncado: {
        // Cut in the middle of the second-last line, as an interrupted download.
        const qsizetype corte = retorno.size() - (ls.last().size() + 1) - (ls.at(ls.size() - 2).size() / 2);
        // In a 240 file the last line takes 242 bytes and half of the one before is 120, so 362
        // bytes go and the text ends inside a record, without a line ending.
        return retorno.left(corte);
    }
    case Dano::LinhaCurta:
        // The 21 bytes are the carriage return and 20 positions. The return is put back, so a 240
        // position record becomes one of 220 with a normal ending.
        ls[2].chop(21);
        ls[2].append('\r');
        break;
    case Dano::ValorNaoNumerico: {
        QByteArray& l = ls[2];
        // The face value of the first title's record.
        const int ini = l.size() > 300 ? 153 : 82;
        // Three characters replace three, so the record keeps its length and the damage lies in
        // the digits alone. With the field at 82, positions 87 to 89 change.
        l.replace(ini - 1 + 5, 3, "1A,");
        break;
    }
    case Dano::SemTrailer:
        // In a 240 file the batch trailer stays, and what goes is the file trailer.
        ls.removeLast();
        break;
    case Dano::OutroBanco:
        for (QByteArray& l : ls) {
            if (l.size() > 300)
                l.replace(76, 3, "999");
            else
                l.replace(0, 3, "999");
            // Leaves after the first line, so the header names bank 999 while the records below
            // keep the real number.
            break;
        }
        break;
    }
    // The carriage returns are still on the lines, so joining with a line feed restores the CRLF
    // endings.
    return ls.join('\n') + '\n';
}

} // namespace qv::standin::banco
