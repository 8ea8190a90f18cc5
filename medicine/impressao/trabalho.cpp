/*
 * Runs one report print: the constructor creates a report module and installs it as
 * dmArqRelatorioFast, Carrega loads a template into its report, Variavel and Variaveis set the
 * values and Visualiza runs it. All of them work on the one report held by modulo_. The functions
 * in variavel give the same quoting and formats to code that holds only a Report pointer.
 */
#include "medicine/impressao/trabalho.h"

#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "platform/report/report.h"

namespace qv::medicine {

TrabalhoRelatorio::TrabalhoRelatorio() : anterior_(dmArqRelatorioFast), modulo_(std::make_unique<TdmArqRelatorioFast>())
{
    dmArqRelatorioFast = modulo_.get();
}

TrabalhoRelatorio::~TrabalhoRelatorio()
{
    // The pointer goes back before modulo_ is freed, as members die after this body; nested jobs
    // must end in reverse order.
    dmArqRelatorioFast = anterior_;
}

qv::report::Report* TrabalhoRelatorio::Relatorio() const
{
    return modulo_->frxReport;
}

bool TrabalhoRelatorio::Carrega(const QString& nome) const
{
    QString caminho;
    CarregaRelatorio(nome, Sessao.NucCodigo, caminho);
    if (caminho.isEmpty())
        return false;
    modulo_->frxReport->loadFromFile(caminho);
    return true;
}

void TrabalhoRelatorio::Variavel(const QString& nome, const QString& valor) const
{
    modulo_->frxReport->setVariable(nome, qv::report::Report::quoted(valor));
}

void TrabalhoRelatorio::Variaveis(const QVariantMap& valores) const
{
    for (auto i = valores.cbegin(); i != valores.cend(); ++i)
        Variavel(i.key(), i.value().toString());
}

void TrabalhoRelatorio::Visualiza() const
{
    modulo_->ExecutaRelatorio(QStringLiteral("V"));
}

namespace variavel {

const QString kMarcado = QStringLiteral("X");
const QString kVazio = QStringLiteral(" ");

void texto(qv::report::Report* r, const QString& nome, const QString& valor)
{
    r->setVariable(nome, qv::report::Report::quoted(valor));
}

void marca(qv::report::Report* r, const QString& nome, bool marcado)
{
    texto(r, nome, marcado ? kMarcado : kVazio);
}

QString data(const QDate& d)
{
    // An invalid date gives an empty text.
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace variavel

} // namespace qv::medicine
