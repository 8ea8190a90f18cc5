#include "medicine/subsistema.h"

#include "core/contratos/medicina.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/report/vinculos.h"
#include "medicine/atendimento/agendamento.h"
#include "medicine/atendimento/gerenciamento.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/datamodules/TelasClinico.h"
#include "medicine/exameclinico/exameclinico.h"
#include "medicine/exames/cadastros.h"
#include "medicine/exames/pesqexame.h"
#include "medicine/guia/DlgRelGuia.h"
#include "medicine/guia/GuiaEncaminhamento.h"
#include "medicine/impressao/ImpressaoASO.h"
#include "medicine/impressao/ImpressaoAudiometria.h"

namespace qv::medicine {

void RegistraSubsistema()
{
    // The clinical module also holds the employees the registry shows; its
    // datasets' report names come with it from the catalog.
    RegistraModuloDados<TdmArqClinico>(QStringLiteral("Criando Modulo de Cadastro"), QStringLiteral("TdmArqClinico"),
        QStringLiteral("dmArqClinico"), &dmArqClinico);

    // The access code of a new exam record, for the registry's screens:
    // TABELA in, SENHA out.
    qv::core::RegistraRotinaValores(QStringLiteral("GerarSenhaCodigo"), [](QVariantMap& v) {
        v.insert(QStringLiteral("SENHA"), GerarSenhaCodigo(v.value(QStringLiteral("TABELA")).toString()));
        return true;
    });

    // The ASO and clinical-record printing, for the employee register.
    RegistraImpressaoClinica();

    // The guides and the professional's queue are open while their pointers are set.
    TdmArqConsulta::EncadeiaTelaExiste(QStringLiteral("TfrmDlgRelGuia"), [] { return !frmDlgRelGuia.isNull(); });
    TdmArqConsulta::EncadeiaTelaExiste(
        QStringLiteral("TfrmDlgRelGuiaExtra"), [] { return !frmDlgRelGuiaExtra.isNull(); });
    TdmArqConsulta::EncadeiaTelaExiste(
        QStringLiteral("TfrmAtendimentoFuncionario"), [] { return !frmAtendimentoFuncionario.isNull(); });
    // The attendance day book ("Clínico > Agenda") and the external-session
    // dialog the client registry opens by name.
    qv::core::RegistraTela<TfrmGerenciamentoAtendimento>();
    qv::contratos::Registra<qv::contratos::medicina::AtendimentoExterno>(
        [](qv::contratos::medicina::AtendimentoExterno& a) {
            return AtendimentoExterno(a.EMPCODIGO, a.EXTDATAREALIZACAO, a.EXTDATAVALIDADE, a.EDICAO);
        });
    // The several-exam search the PCMSO dialogs, the GHE templates and the quick
    // ASO call by name.
    RegistraPesquisaExame();
    // The exam catalogue's small registers (menu "Geral > Exames"; the employee
    // form opens the disability register by name).
    qv::core::RegistraTela<TfrmTipoExameManut>();
    qv::core::RegistraTela<TfrmPorteExameManut>();
    qv::core::RegistraTela<TfrmDeficienciaCadastro>();

    // The clinical exam: the employee register opens the administrative data
    // dialog by name; the professional's queue opens the exam form and triage.
    qv::core::RegistraTela<TfrmFunExaClinicoSelMedico>();
    qv::core::RegistraTela<TfrmFunExaClinico>();
    qv::core::RegistraTela<TfrmAteTriagem>();

    // The referral guide: the attendance management opens the dialog, the
    // employee register and the release desk print the guides by name; the
    // documents subsystem opens the audiometry printing dialog by name.
    RegistraDlgRelGuia();
    RegistraGuiaEncaminhamento();
    qv::core::RegistraTela<TfrmDlgImpAudiometriaGrafico>();

    // The datasets of the subsystem's forms that report templates show, by
    // their user names, bound while the form exists.
    RegistraDataSetsRelatorio({
        {"dsGuia", "frmDlgRelGuia", "cdsExameComplementarImp"},
        {"dsGrafAudiometria", "frmFunExaAudiometria", "cdsAudGrafigo"},
        {"dsFichaEncaminhamentoPro", "frmImpEncaminhamento", "cdsProfissional"},
    });
}

} // namespace qv::medicine
