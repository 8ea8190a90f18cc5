/*
 * Opens search dialogs by class name and copies the row the user picked into an Escolha. The
 * dialog returns only accepted or not; the choice itself travels through a shared dataset of
 * dmArqConsulta, which is read right after the dialog closes. AbrePesquisa must therefore come
 * before conjuntoConsulta, and a false result leaves the caller's Escolha untouched.
 */
#include "registry/nucleo/pesquisas.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"

#include <QDialog>

namespace qv::registry {

namespace nomesConsulta = catalogo::ArqConsulta;

QString TextoPesquisaIndisponivel(const QString& descricao)
{
    return QStringLiteral("A %1 ainda não está disponível nesta versão do sistema.").arg(descricao);
}

bool PesquisaDisponivel(const QString& classe)
{
    return qv::core::TelaRegistrada(classe);
}

bool AbrePesquisa(const QString& classe, const QString& descricao, QWidget* dono)
{
    std::unique_ptr<QDialog> dlg = qv::core::CriaTela(classe, dono);
    if (!dlg) {
        MsgInformacao(TextoPesquisaIndisponivel(descricao));
        return false;
    }
    return dlg->exec() == QDialog::Accepted;
}

namespace {

qv::data::TClientDataSet* conjuntoConsulta(const QString& nome)
{
    if (!dmArqConsulta)
        return nullptr;
    qv::data::TClientDataSet* ds = dmArqConsulta->AchaDataSet(nome);
    // A closed or empty dataset counts as no choice, so callers need only one null test before
    // reading fields.
    return ds && ds->Active() && !ds->IsEmpty() ? ds : nullptr;
}

} // namespace

bool PesquisaPrestador(Escolha& escolha, QWidget* dono)
{
    if (!AbrePesquisa(
            QStringLiteral("TfrmPrestadorPesquisa"), QStringLiteral("pesquisa de prestadores de serviço"), dono))
        return false;
    using nomesConsulta::cdsProfissional;
    qv::data::TClientDataSet* ds = conjuntoConsulta(cdsProfissional::Nome);
    if (!ds)
        return false;
    const cdsProfissional pro(ds);
    // The fields are read from the dataset's current row, so nothing may move it between the
    // dialog's OK and these lines.
    escolha.codigo = pro.PROCODIGO()->AsInteger();
    escolha.nome = pro.PRONOME()->AsString();
    escolha.orgao = pro.PRRORGAO()->AsString();
    return true;
}

bool PesquisaExame(Escolha& escolha, QWidget* dono)
{
    if (!AbrePesquisa(QStringLiteral("TfrmExamePesquisa"), QStringLiteral("pesquisa de exames"), dono))
        return false;
    using nomesConsulta::cdsExame;
    qv::data::TClientDataSet* ds = conjuntoConsulta(cdsExame::Nome);
    if (!ds)
        return false;
    const cdsExame exame(ds);
    // orgao is not written here; an Escolha reused after a provider search keeps its old organ.
    escolha.codigo = exame.EXACODIGO()->AsInteger();
    escolha.nome = exame.EXANOMECOMERCIAL()->AsString();
    return true;
}

bool AceitaMedicoCoordenador(const Escolha& escolha)
{
    // "crm" passes without a question. An empty organ, or "CRM " with a trailing blank, leads to
    // the confirmation.
    if (escolha.orgao.toUpper() == QLatin1String("CRM"))
        return true;
    return MsgConfirma(
        QStringLiteral("Prestador selecionado não tem CRM configurado. Isso vai impedir que seja gerado o "
                       "eSocial dessa empresa.\r\nDeseja continuar?"));
}

} // namespace qv::registry
