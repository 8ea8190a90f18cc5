// Exporting 1,000 bills (--size=N) as service invoices to the external
// accounting system through the screen (TfrmExportaMovimentos: per bill the
// partner looked up, the invoice, item, receivable, instalment and retention
// inserted with one apply each, the bill marked), beside inserting the same
// rows into the stand-in's external tables through the same providers with one
// apply each and nothing else, in the same run. Target: the export within 1.5x
// of the bare inserts. Interleaved pairs (pairs.h), medians and verdict.
#include "core/datamodules/modulodados.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ExportaMovimentos.h"
#include "finance/exportacao/exportamovimentos.h"
#include "finance/exportacao/pellatra.h"
#include "platform/data/dataset.h"

#include "pairs.h"
#include "servidordemo.h"

#include <QApplication>

#include <cstdio>

namespace nem = catalogo::frmExportaMovimentos;

namespace {

// Adds what the export needs: a company, a partner with the same code in the external table, and n
// unbilled bills dated 2026-12-16, the day the screen later searches. For i = 5 the bill is
// 900005, with 10005 as its amount and FAT:5 as its document.
void prepara(qv::appserver::Database& db, long n)
{
    db.exec(QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, EMPATIVA) VALUES "
                           "(29590, 1, 3, 'Empresa da Exportação Ltda', 1)"));
    db.exec(QStringLiteral("INSERT INTO PELLATRA_PARCEIRO (ID, CLICODIGO, CODIGO, NOME) VALUES (29590, 1, 29590, "
                           "'Empresa da Exportação Ltda')"));
    db.exec(QStringLiteral("BEGIN"));
    for (long i = 0; i < n; ++i)
        db.exec(QStringLiteral("INSERT INTO FATFINANCEIRO (FATCODIGO, FATTIPO, EMPCODIGO, FATDATA, FATBRUTO, "
                               "FATFATURADO, FATDOCUMENTO) VALUES (?, 1, 29590, '2026-12-16T00:00:00', ?, 0, ?)"),
            {qint64(900000 + i), qint64(10000 + i), QStringLiteral("FAT:%1").arg(i)});
    db.exec(QStringLiteral("COMMIT"));
}

// Brings the database back to the state before an export: the five target tables are emptied and
// the bills are unbilled again, so the next run can take the same ones. The partner row stays.
void limpa(qv::appserver::Database& db)
{
    for (const char* t : {"PELLATRA_NFS", "PELLATRA_NFS_ITEM", "PELLATRA_CONTA_RECEBER",
             "PELLATRA_CONTA_RECEBER_PARCELA", "PELLATRA_NFS_RETENCAO"})
        db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    db.exec(QStringLiteral("UPDATE FATFINANCEIRO SET FATFATURADO = 0 WHERE EMPCODIGO = 29590"));
}

// The rows an export wrote into one target, in order, as the server holds them.
using Linhas = QVector<QVariantMap>;
Linhas linhas(qv::appserver::Database& db, const char* tabela)
{
    Linhas r;
    const auto q
        = db.query(QStringLiteral("SELECT * FROM %1 WHERE CLICODIGO = 1 ORDER BY ID").arg(QLatin1String(tabela)));
    // Column names are matched by position with the values of SELECT *, so both must follow the
    // table's column order.
    const auto nomes = db.columns(QLatin1String(tabela));
    for (const QVariantList& l : q) {
        QVariantMap m;
        for (int i = 0; i < nomes.size() && i < l.size(); ++i)
            m.insert(nomes[i], l[i]);
        r << m;
    }
    return r;
}

// The same row inserted again through its own apply: every field the export
// wrote, the links given.
void insere(qv::data::TClientDataSet* ds, const QVariantMap& linha, const QVariantMap& ligacoes)
{
    ds->Append();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        qv::data::TField* f = ds->Field(i);
        const QString& nome = f->FieldName();
        if (nome == QLatin1String("ID")) {
            // The new row goes in with ID -1; after the apply, the caller reads the ID from the
            // dataset to link the child rows.
            f->SetAsInteger(-1);
        } else if (ligacoes.contains(nome)) {
            // A given link wins over the recorded value, which is the key of a parent row that
            // limpa has since deleted.
            f->SetValue(ligacoes.value(nome));
        } else if (nome != QLatin1String("CLICODIGO") && !linha.value(nome).isNull()) {
            // Raw BCD values are read as whole numbers with two decimal places, so 10005 stands
            // for 100.05. Null values and CLICODIGO are left unset.
            if (f->DataType() == qv::data::FieldType::BCD)
                f->SetAsDecimal(qv::data::Decimal(linha.value(nome).toLongLong(), 2));
            else
                f->SetValue(linha.value(nome));
        }
    }
    pellatra::Aplica(ds);
}

} // namespace

int main(int argc, char** argv)
{
    const long n = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_FATURAS", 1000);
    QApplication app(argc, argv);
    qvbench::EmpresasDemo demo(0);
    prepara(demo.server.db(), n);
    // Answers the screen's questions with Yes so that no run waits for a person, and keeps the
    // texts for the error message of an incomplete export.
    qv::ScopedMessageRecorder caixas;
    caixas.setDefaultAnswer(qv::Yes);

    TfrmExportaMovimentos form;
    form.show();
    QApplication::processEvents();
    form.edtDataInicial->SetDate(QDate(2026, 12, 16));
    form.edtDataFinal->SetDate(QDate(2026, 12, 16));
    form.rgTipoDocumento->SetItemIndex(TfrmExportaMovimentos::Fatura);

    // The bare inserts work on datasets of their own, apart from those of the form.
    pellatra::TdmExportacao alvo(QStringLiteral("TfrmExportaMovimentos"), QStringLiteral("frmBenchExportacao"));
    auto* nf = alvo.DataSet(nem::cdsNFs::Nome);
    auto* item = alvo.DataSet(nem::cdsNFsItem::Nome);
    auto* cr = alvo.DataSet(nem::cdsContaReceber::Nome);
    auto* pc = alvo.DataSet(nem::cdsParcelaCR::Nome);
    auto* ret = alvo.DataSet(nem::cdsNFsRetencao::Nome);

    // One export from a clean start. Only the click on the invoice action is timed; the cleanup,
    // the search and the ticking of each bill come before t0.
    auto exporta = [&] {
        limpa(demo.server.db());
        form.btnPesquisarClick();
        qv::data::TClientDataSet* r = form.dsExportaRecibo->DataSet();
        for (r->First(); !r->Eof(); r->Next()) {
            r->Edit();
            r->FieldByName(QLatin1String(nem::cdsExportaRecibo::Campo::FATURAR))->SetAsString(QStringLiteral("S"));
            r->Post();
        }
        const double t0 = qvbench::now();
        form.actNotaFiscalClick();
        const double t = qvbench::now() - t0;
        // One retention row per bill is expected; any other count ends the program with 2, apart
        // from the 1 of a missed target.
        if (demo.server.db().scalar(QStringLiteral("SELECT COUNT(*) FROM PELLATRA_NFS_RETENCAO")).toLongLong() != n) {
            std::fprintf(stderr, "export incomplete: %s\n", qPrintable(caixas.texts().join('|')));
            std::exit(2);
        }
        return t;
    };
    // The rows of one export, inserted again by the bare applies.
    exporta();
    qv::appserver::Database& db = demo.server.db();
    // Copied to memory now, because the next limpa deletes these rows.
    const Linhas nfs = linhas(db, "PELLATRA_NFS"), itens = linhas(db, "PELLATRA_NFS_ITEM"),
                 crs = linhas(db, "PELLATRA_CONTA_RECEBER"), pcs = linhas(db, "PELLATRA_CONTA_RECEBER_PARCELA"),
                 rets = linhas(db, "PELLATRA_NFS_RETENCAO");
    // The inserts below use one index i for all five lists, so each must have exactly one row per
    // bill.
    if (nfs.size() != n || itens.size() != n || crs.size() != n || pcs.size() != n || rets.size() != n) {
        std::fprintf(stderr, "the export wrote another number of rows\n");
        return 2;
    }
    auto insercoes = [&] {
        limpa(db);
        const double t0 = qvbench::now();
        // The datasets are opened inside the measured time. The instalment one takes its key
        // through a parameter of another name.
        for (qv::data::TClientDataSet* d : {nf, item, cr, pc, ret})
            pellatra::AbreVazio(d, d == pc ? nem::cdsParcelaCR::Param::IDCR : nem::cdsNFs::Param::ID);
        for (long i = 0; i < n; ++i) {
            // Emptied for each bill, so the datasets do not grow with the run and ID is read from
            // the row just inserted.
            for (qv::data::TClientDataSet* d : {nf, item, cr, pc, ret})
                d->EmptyDataSet();
            // Parents go before children, as each link needs the key of a row already applied: the
            // note for the item and the receivable, the receivable for the instalment, the note
            // and the instalment for the retention.
            insere(nf, nfs[i], {});
            const int nota = nf->FieldByName(QStringLiteral("ID"))->AsInteger();
            insere(item, itens[i], {{QStringLiteral("NOTA_FISCAL_ID"), nota}});
            insere(cr, crs[i], {{QStringLiteral("NOTA_FISCAL_SERVICO_ID"), nota}});
            const int conta = cr->FieldByName(QStringLiteral("ID"))->AsInteger();
            // CODIGO repeats the new receivable's key, so it is replaced along with the link.
            insere(pc, pcs[i], {{QStringLiteral("CONTA_RECEBER_ID"), conta}, {QStringLiteral("CODIGO"), conta}});
            const int parcela = pc->FieldByName(QStringLiteral("ID"))->AsInteger();
            insere(ret, rets[i],
                {{QStringLiteral("NOTA_FISCAL_SERVICO_ID"), nota},
                    {QStringLiteral("CONTA_RECEBER_PARCELA_ID"), parcela}});
        }
        return qvbench::now() - t0;
    };
    const int pairs = qvbench::pairCount(3);
    std::printf("bills: %ld, pairs: %d\n", n, pairs);
    // Both sides return their own times, which leaves their cleanup out of the ratio.
    const qvbench::Ratios r = qvbench::interleaveMeasured(exporta, insercoes, pairs);
    return qvbench::report("invoices exported vs bare inserts", r, 1.5, true, "s", 1.0) ? 0 : 1;
}
