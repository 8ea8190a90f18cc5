#include "medicine/subsistema.h"

#include "core/contratos/medicina.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/report/vinculos.h"
#include "medicine/afastamento/afastamento.h"
#include "medicine/afastamento/atestado.h"
#include "medicine/afastamento/cat.h"
#include "medicine/asorapido/asorapido.h"
#include "medicine/atendimento/agendamento.h"
#include "medicine/atendimento/atendimentofuncionario.h"
#include "medicine/atendimento/ateordemfila.h"
#include "medicine/atendimento/gerenciamento.h"
#include "medicine/audiometria/audiometria.h"
#include "medicine/avaliacoes/avaliacoes.h"
#include "medicine/complementares/complementares.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/exameclinico/exameclinico.h"
#include "medicine/exames/cadastros.h"
#include "medicine/exames/consultas.h"
#include "medicine/exames/examecadastro.h"
#include "medicine/exames/pesqexame.h"
#include "medicine/guia/DlgRelGuia.h"
#include "medicine/guia/GuiaEncaminhamento.h"
#include "medicine/impressao/ImpressaoASO.h"
#include "medicine/impressao/ImpressaoAudiometria.h"
#include "medicine/laudoaudiometrico/laudoaudiometrico.h"
#include "medicine/liberacao/liberacao.h"
#include "medicine/lote/asoperiodo.h"
#include "medicine/lote/externopreparacao.h"
#include "medicine/outrosexames/outrosexames.h"
#include "medicine/protocolo/protocolo.h"
#include "medicine/recuperar/ExameRecuperar.h"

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

    // The recovery of earlier exams, for callers that hold only the clinical module.
    qv::core::RegistraRotinaValores(QStringLiteral("RecuperarExamesRetroativos"),
        [](QVariantMap&) { return qv::medicine::RecuperarExamesRetroativos(); });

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
    // The quick ASO, which the employee register's "ASO Rápido" calls by name.
    RegistraASORapido();
    // The exam catalogue's small registers (menu "Geral > Exames"; the employee
    // form opens the disability register by name).
    qv::core::RegistraTela<TfrmTipoExameManut>();
    qv::core::RegistraTela<TfrmPorteExameManut>();
    qv::core::RegistraTela<TfrmDeficienciaCadastro>();
    // The exam register (menu "Geral > Exames > Cadastro") and the audiometry
    // lookups; the documents' reports open the conduct search by name.
    qv::core::RegistraTela<TfrmExameCadastro>();
    qv::core::RegistraTela<TfrmAudiometroConsulta>();
    qv::core::RegistraTela<TfrmCondutaPesquisa>();
    // The tonal audiometry, opened by name by the professional's queue and the
    // employee register.
    RegistraAudiometria();
    // The ASOs of a company's period in one run (menu "[Exames] ASO's por Período").
    qv::core::RegistraTela<TfrmImpressaoASOPeriodo>();
    // The external-session preparation the pending-exams report opens by name.
    RegistraExternoPreparacao();

    // The clinical exam: the employee register opens the administrative data
    // dialog by name; the professional's queue opens the exam form and triage.
    qv::core::RegistraTela<TfrmFunExaClinicoSelMedico>();
    qv::core::RegistraTela<TfrmFunExaClinico>();
    qv::core::RegistraTela<TfrmAteTriagem>();

    // The audiometric report of a company and its models ("Laudos > Audiométrico").
    qv::core::RegistraTela<TfrmLaudoAudiometricoCadastro>();
    qv::core::RegistraTela<TfrmModeloRelAudiometrico>();
    // Sick notes, absences and CAT: the main window's "Lançar Afastamento" and
    // "Lançar CAT" (no employee: he is asked for), the employee register's
    // buttons (with his code) and its sick-note form.
    qv::core::RegistraTela<TfrmFunAtestadoManut>();
    qv::core::RegistraRotina(QStringLiteral("ManterAfastamento"), [] { ManterAfastamento(-1, true, -1); });
    qv::core::RegistraRotina(QStringLiteral("ManterCAT"), [] { ManterCAT(-1, true, -1); });
    qv::contratos::Registra<qv::contratos::medicina::ManterAfastamento>(
        [](qv::contratos::medicina::ManterAfastamento& a) {
            return ManterAfastamento(a.FUNCODIGO.toInt(), a.INCLUIR, a.AFACODIGO);
        });
    qv::contratos::Registra<qv::contratos::medicina::ManterCAT>(
        [](qv::contratos::medicina::ManterCAT& c) { return ManterCAT(c.FUNCODIGO.toInt(), c.INCLUIR, c.CATCODIGO); });
    // The other exam screens: the queue and the employee register open the
    // acuity exam and the ECG/EEG window, call the dynamometry and the
    // evaluations' Editar and Imprimir by name; the register opens the
    // referral and the confirmation of complementary exams.
    qv::core::RegistraTela<TfrmFunExaAcuidade>();
    qv::core::RegistraTela<TfrmAteEletro>();
    RegistraOutrosExames();
    RegistraAvaliacoes();
    qv::core::RegistraTela<TfrmFunExaComplementarManut>();
    qv::core::RegistraTela<TfrmConfirmaExameComplementar>();
    // The professional's queue ("Clínico > Atendimento") and the exam order the
    // referral guide shows after printing.
    qv::core::RegistraTela<TfrmAtendimentoFuncionario>();
    qv::core::RegistraTela<TfrmAteOrdemFila>();
    // The release desk ("Clínico > Liberação"), its rules ("Configurações >
    // Regras de Liberação") and the delivery protocol ("Protocolo de Entrega").
    qv::core::RegistraTela<TfrmLiberacao>();
    qv::core::RegistraTela<TfrmRegraLiberacao>();
    qv::core::RegistraTela<TfrmExaProtocolo>();
    // The referral guide: the attendance management opens the dialog, the
    // employee register and the release desk print the guides by name; the
    // documents subsystem opens the audiometry printing dialog by name.
    RegistraDlgRelGuia();
    RegistraGuiaEncaminhamento();
    qv::core::RegistraTela<TfrmDlgImpAudiometriaGrafico>();
    // The blank audiometry sheet, which the external-session preparation prints.
    qv::contratos::Registra<qv::contratos::medicina::ImprimirAudiometriaBranco>(
        [](qv::contratos::medicina::ImprimirAudiometriaBranco& a) {
            ImprimirAudiometriaBranco(a.DIRETO, a.DATA);
            return true;
        });

    // The datasets of the subsystem's forms that report templates show, by
    // their user names, bound while the form exists.
    RegistraDataSetsRelatorio({
        {"dsGuia", "frmDlgRelGuia", "cdsExameComplementarImp"},
        {"dsGrafAudiometria", "frmFunExaAudiometria", "cdsAudGrafigo"},
        {"dsFichaEncaminhamentoPro", "frmImpEncaminhamento", "cdsProfissional"},
    });
}

} // namespace qv::medicine
