#pragma once
// The report module of one print job of the medicine screens and printing:
// made the process-wide current one (dmArqRelatorioFast) while the job lives,
// the one current before given back and the module freed however the job ends.
//   qv::medicine::TrabalhoRelatorio job;
//   if (!job.Carrega(QStringLiteral("Acuidade.fr3")))
//       return;
//   job.Variavel(QStringLiteral("Usuario"), Sessao.UsuNome);
//   job.Visualiza();
#include <QDate>
#include <QString>
#include <QVariantMap>

#include <memory>

class TdmArqRelatorioFast;
namespace qv::report {
class Report;
}

namespace qv::medicine {

class TrabalhoRelatorio {
public:
    TrabalhoRelatorio();
    ~TrabalhoRelatorio();
    TrabalhoRelatorio(const TrabalhoRelatorio&) = delete;
    TrabalhoRelatorio& operator=(const TrabalhoRelatorio&) = delete;

    TdmArqRelatorioFast* operator->() const { return modulo_.get(); }
    TdmArqRelatorioFast* Modulo() const { return modulo_.get(); }
    qv::report::Report* Relatorio() const;

    // The session núcleo's template `nome` loaded; false when the server has
    // none (CarregaRelatorio told the user).
    bool Carrega(const QString& nome) const;
    // A report variable holding `valor` as text.
    void Variavel(const QString& nome, const QString& valor) const;
    void Variaveis(const QVariantMap& valores) const;
    // The report previewed.
    void Visualiza() const;

private:
    TdmArqRelatorioFast* anterior_;
    std::unique_ptr<TdmArqRelatorioFast> modulo_;
};

// The report variables as the templates read them: a text quoted, a box "X"
// when marked and " " when not, a date as dd/MM/yyyy.
namespace variavel {
extern const QString kMarcado;
extern const QString kVazio;
void texto(qv::report::Report* r, const QString& nome, const QString& valor);
void marca(qv::report::Report* r, const QString& nome, bool marcado);
QString data(const QDate& d);
} // namespace variavel

} // namespace qv::medicine
