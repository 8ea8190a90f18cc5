// The lower tabs of the employee register: clinical and complementary exams,
// work-accident reports, absences and sick notes. The register applies its
// rules (company restrictions, the billing check, who may delete an exam, which
// form opens for which kind of exam) and leaves the editing to the forms and
// routines of occupational medicine, reached by name.
#include "registry/funcionario/funcionariocadastro.h"

#include "core/arquivos/relacionaarquivoaws.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/forms/acesso.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/io/zip.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/funcionario/clinico.h"
#include "registry/profissional/comum.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

using qv::data::TClientDataSet;
using qv::registry::Clinico;
using qv::registry::CopiaCampos;
using qv::registry::MostraTela;
using qv::registry::Reabre;
using qv::registry::TelaDisponivel;
using qv::registry::TemLinha;
using qv::registry::ValorCampo;
using qv::ui::mrCancel;
using qv::ui::mrOk;

namespace {

void desabilita(QDialog* dlg, const char* nome)
{
    if (QWidget* w = dlg->findChild<QWidget*>(QLatin1String(nome)))
        w->setEnabled(false);
}

// An exam's form with its date control locked when the date is in a billed period.
void mostraExameComDataBloqueada(const QString& form, bool bloqueia, const char* controle)
{
    MostraTela(form, [bloqueia, controle](QDialog* d) {
        if (bloqueia)
            desabilita(d, controle);
    });
}

bool disponivel(const QString& rotina)
{
    if (qv::core::RotinaValoresRegistrada(rotina))
        return true;
    MsgInformacao(qv::core::RecursoIndisponivel(rotina));
    return false;
}

bool temValor(const QVariant& v)
{
    return v.isValid() && !v.isNull() && !v.toString().isEmpty();
}

// Moves to the detail row (audiometry, visual acuity) recorded on the day the
// exam was done; false when there is none.
bool localizaRealizacaoExame(TClientDataSet* detalhe, const QVariant& realizado)
{
    if (!TemLinha(detalhe) || !temValor(realizado))
        return false;
    for (detalhe->First(); !detalhe->Eof(); detalhe->Next())
        if (ValorCampo(detalhe, "FEADATA").toDateTime().date() == realizado.toDateTime().date())
            return true;
    return false;
}

// The referral guide of the exams by code; into a PDF file when `arquivo` is given.
void imprimeGuiaExames(const QStringList& codigos, int origem, bool pergunta, const QString& arquivo = {})
{
    QVariantMap v{{QStringLiteral("LIMPA"), true}, {QStringLiteral("CODIGOS"), codigos},
        {QStringLiteral("ORIGEM"), origem}, {QStringLiteral("PERGUNTA"), pergunta},
        {QStringLiteral("PDF"), !arquivo.isEmpty()}};
    if (!arquivo.isEmpty())
        v.insert(QStringLiteral("ARQUIVO"), arquivo);
    qv::core::ChamaRotina(QStringLiteral("ImprimirGuiaEncaminhamento"), v);
}

// The CAT or absence routine of occupational medicine over one of the employee's
// records (`chave` its code field, 0 for a new one); true when it changed something.
bool manterRegistroExames(
    const char* rotina, const QVariant& funcionario, bool incluir, const char* chave, const QVariant& codigo)
{
    QVariantMap v{{QStringLiteral("FUNCODIGO"), funcionario}, {QStringLiteral("INCLUIR"), incluir},
        {QLatin1String(chave), codigo}};
    return qv::core::ChamaRotina(QLatin1String(rotina), v);
}

// The sick-note form over the row `prepara` puts in insert or edit; an error on
// the way is shown with its kind.
void editaAtestadoExames(const std::function<void()>& prepara)
{
    const QString form = QStringLiteral("TfrmFunAtestadoManut");
    if (!TelaDisponivel(form))
        return;
    try {
        prepara();
        MostraTela(form);
    } catch (const std::exception& e) {
        MensagemErro(QString::fromLatin1(typeid(e).name()) + QStringLiteral(" Erro: ") + QString::fromUtf8(e.what()),
            QStringLiteral("Atenção"));
    }
}

} // namespace

// ---------------------------------------------------------------- applying

void TfrmFuncionarioCadastro::aplicaFuncionario()
{
    // A detail's deletion left the employee row in edit: post it, then send the
    // employee with his nested records; a refusal (shown by the module) is undone.
    cdsFuncionario->CheckBrowseMode();
    if (cdsFuncionario->ApplyUpdates(0) != 0)
        cdsFuncionario->CancelUpdates();
    // The employee as the server now has him: the nested lists are read again
    // (after an apply the sibling lists would not log a later change).
    refreshFuncionario();
}

// ---------------------------------------------------------------- who may delete

bool TfrmFuncionarioCadastro::PodeExcluirPelaAssinatura(const QString& assina, const QVariant& validacao, int usuario)
{
    int usuarioAssinatura = -1, revisao = -1;
    if (!LeAssinatura(assina, usuarioAssinatura, revisao))
        return false;
    return revisao == 0 && usuarioAssinatura == usuario && validacao.toInt() == 1;
}

void TfrmFuncionarioCadastro::RegraExclusao(bool clinico)
{
    qv::ui::TcxButton* botao = clinico ? btnExcExaClinico : btnExcExameComplementar;
    const bool permissao = clinico ? bAcessoExclusaoCli : bAcessoExclusaoComp;
    if (botao->isEnabled() && permissao)
        return;
    TClientDataSet* exames = Clinico(clinico ? "cdsExaClinico" : "cdsExaComplementar");
    if (!TemLinha(exames)) {
        botao->setEnabled(permissao);
        return;
    }
    botao->setEnabled(PodeExcluirPelaAssinatura(
        ValorCampo(exames, "ASSINA").toString(), ValorCampo(exames, "VALIDACAO"), Sessao.UsuCodigo));
}

// ---------------------------------------------------------------- clinical exams

void TfrmFuncionarioCadastro::btnIncExaClinicoClick(QObject*)
{
    if (!TemLinha(cdsFuncionario))
        return;
    if (ValorCampo(cdsFuncionario, "EMPBLOQGERAL").toInt() == 1) {
        MensagemErro(QStringLiteral("Empresa com Restrição no Cadastro!"), QStringLiteral("Atenção"));
        return;
    }
    const QString form = QStringLiteral("TfrmFunExaClinicoSelMedico");
    if (!TelaDisponivel(form))
        return;
    TClientDataSet* exames = Clinico("cdsExaClinico");
    exames->Append();
    exames->FieldByName(QStringLiteral("FEACODIGO"))->SetAsInteger(0);
    for (const char* h : {"FEADISPNEIA", "FEADORCOLUNAVERT", "FEAGASTRALGIA", "FEAAFPDM", "FEAAFPHAS", "FEAAFPAVC",
             "FEAAFPIAM", "FEAAFMDM", "FEAAFMHAS", "FEAAFMAVC", "FEAAFMIAM"})
        exames->FieldByName(QLatin1String(h))->SetAsInteger(0);
    QVariantMap senha{{QStringLiteral("TABELA"), QStringLiteral("ADMFUNEXAMECLINICO")}};
    if (qv::core::RotinaValoresRegistrada(QStringLiteral("GerarSenhaCodigo"))
        && qv::core::ChamaRotina(QStringLiteral("GerarSenhaCodigo"), senha))
        exames->FieldByName(QStringLiteral("ATESENHACODIGO"))
            ->SetAsString(senha.value(QStringLiteral("SENHA")).toString());
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        int proCodigo = 0;
        QString proNome;
        proxy.MedicoCoordenador(
            empresa(), Sessao.NucCodigo, ValorCampo(cdsFuncionario, "FUNCODIGO").toInt(), proCodigo, proNome);
        exames->FieldByName(QStringLiteral("FEAMEDICOCOORDENADOR"))->SetAsString(proNome);
        exames->FieldByName(QStringLiteral("PROCODIGOMEDCOORDENADOR"))->SetAsInteger(proCodigo);
    }
    // The user's own professional of the núcleo, when the company has him.
    int proUsuario = 0;
    if (TClientDataSet* un = dmArqMain->AchaDataSet(QStringLiteral("cdsUsuNucleo")); TemLinha(un))
        if (qv::data::TField* f = un->FindField(QStringLiteral("PROCODIGO")))
            proUsuario = f->AsInteger();
    if (proUsuario > 0) {
        TClientDataSet* pro = dmArqConsulta->DataSet(QStringLiteral("cdsEmpProfissional"));
        Reabre(pro, {{"EMPCODIGO", empresa()}});
        pro->SetFilter(QStringLiteral("PROCODIGO=") + QString::number(proUsuario));
        pro->SetFiltered(true);
        if (!pro->IsEmpty())
            CopiaCampos(exames, pro, {"PROCODIGO", "PRONOME", "PROREGISTRO"});
        pro->SetFiltered(false);
    }
    MostraTela(form);
}

void TfrmFuncionarioCadastro::actASORapidoClick()
{
    if (!TemLinha(cdsFuncionario))
        return;
    QVariantMap v{{QStringLiteral("FUNCODIGO"), ValorCampo(cdsFuncionario, "FUNCODIGO")},
        {QStringLiteral("TIPOEXAME"), 0}, {QStringLiteral("DATA"), 0}, {QStringLiteral("ATECODIGO"), -1},
        {QStringLiteral("REFERENCIA"), false}};
    if (qv::core::ChamaRotina(QStringLiteral("TfrmGeraASORapido.EmitirASOAtendimento"), v))
        refreshFuncionario();
}

void TfrmFuncionarioCadastro::btnAltExaClinicoClick(QObject*)
{
    TClientDataSet* exames = Clinico("cdsExaClinico");
    if (!TemLinha(exames)) {
        MsgInformacao(QStringLiteral("Não existe Exame Clínico para ser Alterado."));
        return;
    }
    const QString form = QStringLiteral("TfrmFunExaClinicoSelMedico");
    if (!TelaDisponivel(form))
        return;
    exames->Edit();
    const QVariant data = ValorCampo(exames, "FEADATA");
    mostraExameComDataBloqueada(form, temValor(data) && faturamento(data) == QLatin1String("N"), "deDataCadastro");
}

void TfrmFuncionarioCadastro::btnExcExaClinicoClick(QObject*)
{
    TClientDataSet* exames = Clinico("cdsExaClinico");
    if (!btnExcExaClinico->isEnabled() || !TemLinha(exames))
        return;
    if (integracao()) {
        MsgInformacao(QStringLiteral("Não é possível excluir um Exame gerado por integração. Verifique."));
        return;
    }
    const QVariant codigo = ValorCampo(exames, "FEACODIGO");
    if (faturado(ValorCampo(exames, "FEADATA"))) {
        MensagemErro(
            QStringLiteral("Data do Exame Clínico incompatível com o último faturamento!"), QStringLiteral("Atenção"));
    } else if (MsgConfirma(QStringLiteral("Confirma a exclusão do Exame Clínico?"))) {
        // The server calls may have let the grid move the cursor: back to the exam.
        if (exames->Locate(QStringLiteral("FEACODIGO"), codigo))
            exames->Delete();
        aplicaFuncionario();
    }
    btnExcExaClinico->setEnabled(bAcessoExclusaoCli);
}

void TfrmFuncionarioCadastro::OpcaoClinico(const QString& opcao)
{
    TClientDataSet* exames = Clinico("cdsExaClinico");
    const bool temExame = TemLinha(exames);
    auto imprimeAso = [&](bool aso, bool ficha, bool marcas, bool tempo) {
        if (!temExame || !disponivel(QStringLiteral("ImprimirASO")))
            return;
        QVariantMap v{{QStringLiteral("ASO"), aso}, {QStringLiteral("FICHA"), ficha},
            {QStringLiteral("MARCAS"), marcas}, {QStringLiteral("TEMPOEMPRESA"), tempo},
            {QStringLiteral("PREPARA"), true}, {QStringLiteral("DATASEXAMES"), true},
            {QStringLiteral("MODO"), QStringLiteral("V")}};
        qv::core::ChamaRotina(QStringLiteral("ImprimirASO"), v);
    };
    if (opcao == QStringLiteral("Imprimir ASO")) {
        imprimeAso(true, false, true, true);
    } else if (opcao == QStringLiteral("Imprimir Ficha Clínica")) {
        imprimeAso(false, true, false, false);
    } else if (opcao == QStringLiteral("Com Data de Exames Complementares")
        || opcao == QStringLiteral("Sem Data de Exames Complementares")) {
        if (!temExame || !disponivel(QStringLiteral("ImprimirASOGrafica")))
            return;
        QVariantMap v{{QStringLiteral("FEATIPOEXAME"), ValorCampo(exames, "FEATIPOEXAME")},
            {QStringLiteral("DATASCOMPLEMENTARES"), opcao.startsWith(QStringLiteral("Com"))},
            {QStringLiteral("FLAG"), true}, {QStringLiteral("DATA"), ValorCampo(exames, "FEADATAREALIZADO")},
            {QStringLiteral("MODO"), QStringLiteral("V")}};
        qv::core::ChamaRotina(QStringLiteral("ImprimirASOGrafica"), v);
    } else if (opcao == QStringLiteral("Imprimir Encaminhamento") || opcao == QStringLiteral("Imprimir Receituário")) {
        const bool encaminhamento = opcao == QStringLiteral("Imprimir Encaminhamento");
        if (!temExame) {
            MensagemErro(QStringLiteral("Não existe exame cadastrado para imprimir"), QStringLiteral("Atenção"));
            return;
        }
        if (ValorCampo(exames, encaminhamento ? "FEAENCESPECIALISTA" : "FEARECEITAMED").toInt() != 1) {
            MensagemErro(encaminhamento ? QStringLiteral("O Exame selecionado não tem encaminhamento")
                                        : QStringLiteral("O Exame selecionado não tem receita prescrita"),
                QStringLiteral("Atenção"));
            return;
        }
        if (!disponivel(QStringLiteral("PrepararImpressaoClinico")))
            return;
        QVariantMap v{{QStringLiteral("HOJE"), false},
            {QStringLiteral("RELATORIO"),
                encaminhamento ? QStringLiteral("Encaminhamento.fr3") : QStringLiteral("Receituario.fr3")},
            {QStringLiteral("MODO"), QStringLiteral("V")}};
        qv::core::ChamaRotina(QStringLiteral("PrepararImpressaoClinico"), v);
    } else if (opcao == QStringLiteral("Imprimir Guia de Encaminhamento")) {
        if (!temExame || !disponivel(QStringLiteral("ImprimirGuiaEncaminhamento")))
            return;
        imprimeGuiaExames(QStringList{ValorCampo(exames, "FEACODIGO").toString()}, 1, false);
    } else if (opcao == QStringLiteral("Gerar KIT para Atendimento em parceiro")) {
        if (!temExame) {
            MensagemErro(QStringLiteral("Não existe exame para gerar o KIT"), QStringLiteral("Atenção"));
            return;
        }
        gerarKit();
    } else if (opcao == QStringLiteral("Visualizar Anexos")) {
        if (!temExame) {
            MensagemErro(QStringLiteral("Não existe exame clínico para relacionar Arquivo"), QStringLiteral("Atenção"));
            return;
        }
        const int cli = ValorCampo(cdsFuncionario, "CLICODIGO").toInt();
        TfrmRelacionaArquivoAWS::RelacionarArquivo(cli, ValorCampo(cdsFuncionario, "NUCCODIGO").toInt(),
            QStringLiteral("ADMFUNEXAMECLINICO"), ValorCampo(exames, "FEACODIGO").toInt(), 0,
            cli == Sessao.CliCodigo ? 2 : 1);
    } else if (opcao == QStringLiteral("Visualizar Assinatura")) {
        if (temExame)
            MostraAssinatura(ValorCampo(exames, "ASSINA").toString());
    }
}

QString TfrmFuncionarioCadastro::NomeKit(const QString& escolhido)
{
    if (escolhido.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return escolhido;
    return escolhido + QStringLiteral(".zip");
}

void TfrmFuncionarioCadastro::gerarKit()
{
    if (!disponivel(QStringLiteral("ImprimirASOAgendamento")))
        return;
    TClientDataSet* exames = Clinico("cdsExaClinico");
    CursorTela(Qt::WaitCursor);
    struct Restaura {
        ~Restaura() { CursorTela(Qt::ArrowCursor); }
    } restaura;
    QString pasta = PastaTemporaria();
    if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    // The employee's name names the files; path separators in it are not folders.
    QString nome = ValorCampo(cdsFuncionario, "FUNNOME").toString();
    nome.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString aso = pasta + nome + QStringLiteral("_ASO.pdf");
    const QString guia = pasta + nome + QStringLiteral("_GUIA.pdf");
    const QString zip = pasta + nome + QStringLiteral(".zip");
    QVariantMap v{{QStringLiteral("FEACODIGO"), ValorCampo(exames, "FEACODIGO")}, {QStringLiteral("ASO"), true},
        {QStringLiteral("FICHA"), true}, {QStringLiteral("EXAMINADOR"), QString()},
        {QStringLiteral("REGISTRO"), QString()}, {QStringLiteral("FEATPEXDESC"), ValorCampo(exames, "FEATPEXDESC")},
        {QStringLiteral("FEATIPOEXAME"), ValorCampo(exames, "FEATIPOEXAME")}, {QStringLiteral("DATA"), 0},
        {QStringLiteral("PDF"), true}, {QStringLiteral("ARQUIVO"), aso}};
    qv::core::ChamaRotina(QStringLiteral("ImprimirASOAgendamento"), v);
    // The complementary exams of this ASO get the referral guide.
    QStringList codigos;
    if (TClientDataSet* funAso = qv::registry::ModuloClinico()->AchaDataSet(QStringLiteral("cdsFunAso"))) {
        Reabre(funAso,
            {{"FUNCODIGO", ValorCampo(cdsFuncionario, "FUNCODIGO")},
                {"FEACODIGOCLINICO", ValorCampo(exames, "FEACODIGO")}});
        for (funAso->First(); !funAso->Eof(); funAso->Next())
            codigos << funAso->FieldByName(QStringLiteral("FEACODIGOCOMPL"))->AsString();
    }
    QFile::remove(guia);
    if (!codigos.isEmpty())
        imprimeGuiaExames(codigos, 0, false, guia);
    if (!QFileInfo::exists(aso)) {
        MensagemErro(QStringLiteral("Não foi possível gerar o ASO do KIT."), QStringLiteral("Atenção"));
        return;
    }
    {
        qv::io::ZipWriter z(zip, qv::io::ZipWriter::Mode::Truncate);
        z.addFile(QFileInfo(aso).fileName(), aso);
        if (!codigos.isEmpty() && QFileInfo::exists(guia))
            z.addFile(QFileInfo(guia).fileName(), guia);
        z.close();
    }
    if (!QFileInfo::exists(zip) || !MsgConfirma(QStringLiteral("Deseja salvar o arquivo ZIP com ao KIT?")))
        return;
    const QString escolhido = EscolheArquivoKit ? EscolheArquivoKit(nome) : QString();
    if (escolhido.isEmpty())
        return;
    const QString destino = NomeKit(escolhido);
    QFile::remove(destino);
    if (!QFile::rename(zip, destino) && !(QFile::copy(zip, destino) && QFile::remove(zip)))
        MensagemErro(QStringLiteral("Não foi possível salvar o arquivo ") + destino, QStringLiteral("Atenção"));
}

// ---------------------------------------------------------------- complementary exams

void TfrmFuncionarioCadastro::btnIncExaComplementarClick(QObject*)
{
    if (!TemLinha(cdsFuncionario))
        return;
    if (ValorCampo(cdsFuncionario, "EMPBLOQGERAL").toInt() == 1
        || ValorCampo(cdsFuncionario, "EMPBLOQCOMP").toInt() == 1) {
        MsgInformacao(QStringLiteral("Empresa com Restrição no Cadastro!"));
        return;
    }
    const QString form = QStringLiteral("TfrmFunExaComplementarManut");
    if (!TelaDisponivel(form))
        return;
    Reabre(dmArqConsulta->DataSet(QStringLiteral("cdsProfExame")), {{"EMPCODIGO", empresa()}});
    MostraTela(form);
}

void TfrmFuncionarioCadastro::grdExaComplementarDblClick()
{
    TClientDataSet* exames = Clinico("cdsExaComplementar");
    if (!TemLinha(exames))
        return;
    const QString form = QStringLiteral("TfrmConfirmaExameComplementar");
    if (!TelaDisponivel(form))
        return;
    const QVariant data = ValorCampo(exames, "FEADTENCAMINHADO");
    mostraExameComDataBloqueada(form, temValor(data) && faturamento(data) == QLatin1String("N"), "meDataEncaminhado");
}

void TfrmFuncionarioCadastro::btnExcExameComplementarClick(QObject*)
{
    RegraExclusao(false);
    TClientDataSet* exames = Clinico("cdsExaComplementar");
    if (!btnExcExameComplementar->isEnabled() || !TemLinha(exames))
        return;
    if (integracao()) {
        MsgInformacao(QStringLiteral("Não é possível excluir um Exame gerado por integração. Verifique."));
        return;
    }
    const QVariant encaminhado = ValorCampo(exames, "FEADTENCAMINHADO");
    if (temValor(encaminhado) && faturado(encaminhado)) {
        MensagemErro(QStringLiteral("Data do Exame Complementar incompatível com o último faturamento!"),
            QStringLiteral("Atenção"));
        btnExcExameComplementar->setEnabled(bAcessoExclusaoComp);
        return;
    }
    if (MsgConfirma(QStringLiteral("Confirma a exclusão do Exame?"))) {
        // An audiometry or a visual acuity takes its record of the realisation date along.
        const int tipo = ValorCampo(exames, "EXAATETIPO").toInt();
        const QVariant codigo = ValorCampo(exames, "FEACODIGO");
        const QVariant realizado = ValorCampo(exames, "FEADTREALIZADO");
        TClientDataSet* detalhe = tipo == 2 ? Clinico("cdsExaAudiometrico")
            : tipo == 1                     ? Clinico("cdsExaAcuVisual")
                                            : nullptr;
        if (detalhe && localizaRealizacaoExame(detalhe, realizado))
            detalhe->Delete();
        // Editing a sibling detail may move this one's cursor: back to the exam.
        if (exames->Locate(QStringLiteral("FEACODIGO"), codigo))
            exames->Delete();
        aplicaFuncionario();
    } else {
        MensagemErro(QStringLiteral("Selecione um Exame Complementar para ser Excluído."), QStringLiteral("Atenção"));
    }
    btnExcExameComplementar->setEnabled(bAcessoExclusaoComp);
}

void TfrmFuncionarioCadastro::btnOpeVisuExameClick(QObject*)
{
    TClientDataSet* exames = Clinico("cdsExaComplementar");
    if (!TemLinha(exames))
        return;
    if (validaModulo(QStringLiteral("M")) == QLatin1String("N")) {
        qv::showMessage({qv::MessageIcon::Information, QStringLiteral("Atenção"),
            QStringLiteral("Empresa sem acesso a esse tipo de serviço !"), qv::Ok, qv::Ok});
        return;
    }
    // The current user's own row (his professional code and access group).
    TClientDataSet* usuario = dmArqCadastroGeral->DataSet(QStringLiteral("cdsUsuario"));
    usuario->Close();
    qv::registry::DefineParametro(usuario, "TIPOPARAMETRO", 3);
    qv::registry::DefineParametro(usuario, "NUCCODIGO", Sessao.NucCodigo);
    qv::registry::DefineParametro(usuario, "TIPOPARAMETRO2", 2);
    qv::registry::DefineParametro(usuario, "USUCODIGO", Sessao.UsuCodigo);
    usuario->Open();
    const QVariant proUsuario = TemLinha(usuario) ? ValorCampo(usuario, "PROCODIGO") : QVariant();
    const bool mesmoProfissional
        = temValor(proUsuario) && proUsuario.toInt() == ValorCampo(exames, "PROCODIGO").toInt();
    const QVariant realizado = ValorCampo(exames, "FEADTREALIZADO");
    switch (ValorCampo(exames, "EXAATETIPO").toInt()) {
    case 2: {
        if (!TelaDisponivel(QStringLiteral("TfrmFunExaAudiometria")))
            return;
        TClientDataSet* aud = Clinico("cdsExaAudiometrico");
        bool edita = false;
        if (localizaRealizacaoExame(aud, realizado)) {
            const auto nivel = NivelAcesso(QStringLiteral("05003001"));
            if (nivel && nivel->NIVVISUALIZA == 1) {
                edita = true;
            } else if (mesmoProfissional) {
                edita = true;
                aud->Edit();
            }
        } else {
            aud->Append();
            aud->FieldByName(QStringLiteral("FEACODIGO"))->SetAsInteger(0);
            CopiaCampos(aud, exames, {"PROCODIGO", "PRONOME"});
            aud->FieldByName(QStringLiteral("FEADATA"))->SetValue(realizado);
            edita = true;
        }
        MostraTela(QStringLiteral("TfrmFunExaAudiometria"), [edita](QDialog* d) {
            for (const char* n : {"btnGravar", "pcDados"})
                if (QWidget* w = d->findChild<QWidget*>(QLatin1String(n)))
                    w->setEnabled(edita);
        });
        break;
    }
    case 1: {
        if (!TelaDisponivel(QStringLiteral("TfrmFunExaAcuidade")))
            return;
        TClientDataSet* acu = Clinico("cdsExaAcuVisual");
        bool somenteLeitura = false;
        if (localizaRealizacaoExame(acu, realizado)) {
            if (mesmoProfissional || (TemLinha(usuario) && ValorCampo(usuario, "GRUCODIGO").toInt() == 1))
                acu->Edit();
            else
                somenteLeitura = true;
        } else {
            acu->Append();
            acu->FieldByName(QStringLiteral("FEACODIGO"))->SetAsInteger(0);
            acu->FieldByName(QStringLiteral("FEADATA"))->SetValue(realizado);
            CopiaCampos(acu, exames, {"FEATIPOEXAME"});
            acu->FieldByName(QStringLiteral("FEAPOSOPTOOELIM"))->SetAsInteger(200);
            acu->FieldByName(QStringLiteral("FEAPOSOPTOODLIM"))->SetAsInteger(200);
        }
        MostraTela(QStringLiteral("TfrmFunExaAcuidade"), [somenteLeitura](QDialog* d) {
            if (somenteLeitura)
                for (const char* n : {"btnGravar", "pcAcuidade"})
                    desabilita(d, n);
        });
        break;
    }
    case 5:
    case 6: {
        const bool clinica = ValorCampo(exames, "EXAATETIPO").toInt() == 5;
        const QString editor = clinica ? QStringLiteral("TfrmAvaliacaoClinicaCadastro.Editar")
                                       : QStringLiteral("TfrmAvaliacaoPsicologicaCadastro.Editar");
        if (!disponivel(editor))
            return;
        QVariantMap v{{QStringLiteral("FUNCODIGO"), ValorCampo(cdsFuncionario, "FUNCODIGO")},
            {QStringLiteral("FEACODIGO"), ValorCampo(exames, "FEACODIGO")},
            {QStringLiteral("PROCODIGO"), ValorCampo(exames, "PROCODIGO")},
            {QStringLiteral("EXACODIGO"), ValorCampo(exames, "EXACODIGO")}};
        if (!qv::core::ChamaRotina(editor, v) && v.contains(QStringLiteral("TEXTO")))
            MensagemErro(v.value(QStringLiteral("TEXTO")).toString(), QStringLiteral("Atenção"));
        break;
    }
    case 7: {
        if (!disponivel(QStringLiteral("TfrmFunExaDinamometrico")))
            return;
        QVariantMap v{{QStringLiteral("FUNCODIGO"), ValorCampo(cdsFuncionario, "FUNCODIGO")},
            {QStringLiteral("FEACODIGO"), ValorCampo(exames, "FEACODIGO")},
            {QStringLiteral("PROCODIGO"), ValorCampo(exames, "PROCODIGO")}, {QStringLiteral("FEADATA"), realizado}};
        qv::core::ChamaRotina(QStringLiteral("TfrmFunExaDinamometrico"), v);
        break;
    }
    default:
        MensagemErro(QStringLiteral("Não existe detalhes desse exame!"), QStringLiteral("Atenção"));
    }
}

void TfrmFuncionarioCadastro::btnImpGuiaClick(QObject*)
{
    TClientDataSet* exames = Clinico("cdsExaComplementar");
    const QList<int> linhas = grdExaComplementar->SelectedRows();
    if (linhas.isEmpty() || !TemLinha(exames))
        return;
    QStringList codigos;
    bool umaAudiometria = false;
    grdExaComplementar->setUpdatesEnabled(false);
    for (int linha : linhas)
        codigos << grdExaComplementar->Valor(linha, QStringLiteral("FEACODIGO")).toString();
    if (linhas.size() == 1)
        umaAudiometria = grdExaComplementar->Valor(linhas.first(), QStringLiteral("EXAATETIPO")).toInt() == 2;
    grdExaComplementar->setUpdatesEnabled(true);
    if (!disponivel(QStringLiteral("ImprimirGuiaEncaminhamento")))
        return;
    imprimeGuiaExames(codigos, 0, umaAudiometria);
}

// ---------------------------------------------------------------- CAT, absences, sick notes

void TfrmFuncionarioCadastro::btnIncCatClick(QObject*)
{
    if (!TemLinha(cdsFuncionario)) {
        MensagemErro(QStringLiteral("Selecionar um funcionário para incluir uma nova CAT!"), QStringLiteral("Atenção"));
        return;
    }
    if (manterRegistroExames("ManterCAT", ValorCampo(cdsFuncionario, "FUNCODIGO"), true, "CATCODIGO", 0))
        refreshFuncionario();
}

void TfrmFuncionarioCadastro::btnAltCatClick(QObject*)
{
    TClientDataSet* cat = Clinico("cdsFunCat");
    if (!TemLinha(cat)) {
        MensagemErro(QStringLiteral("Não existe CAT para editar!"), QStringLiteral("Atenção"));
        return;
    }
    if (manterRegistroExames(
            "ManterCAT", ValorCampo(cdsFuncionario, "FUNCODIGO"), false, "CATCODIGO", ValorCampo(cat, "CATCODIGO")))
        refreshFuncionario();
}

void TfrmFuncionarioCadastro::btnExcCatClick(QObject*)
{
    TClientDataSet* cat = Clinico("cdsFunCat");
    if (!TemLinha(cat) || !MsgConfirma(QStringLiteral("Confirma exclusão da CAT?")))
        return;
    cat->Delete();
    aplicaFuncionario();
}

void TfrmFuncionarioCadastro::btnIncAfastamentoClick(QObject*)
{
    if (!TemLinha(cdsFuncionario)) {
        MsgInformacao(QStringLiteral("Seleciona um Funcionário"));
        return;
    }
    TClientDataSet* afa = Clinico("cdsFunAfastamento");
    if (manterRegistroExames("ManterAfastamento", ValorCampo(cdsFuncionario, "FUNCODIGO"), true, "AFACODIGO",
            TemLinha(afa) ? ValorCampo(afa, "AFACODIGO") : QVariant(0)))
        refreshFuncionario();
}

void TfrmFuncionarioCadastro::btnAltAfastamentoClick(QObject*)
{
    TClientDataSet* afa = Clinico("cdsFunAfastamento");
    if (!TemLinha(afa)) {
        MsgInformacao(QStringLiteral("Não existem registros para serem Alterados."));
        return;
    }
    if (manterRegistroExames("ManterAfastamento", ValorCampo(cdsFuncionario, "FUNCODIGO"), false, "AFACODIGO",
            ValorCampo(afa, "AFACODIGO")))
        refreshFuncionario();
}

void TfrmFuncionarioCadastro::btnExcAfastamentoClick(QObject*)
{
    TClientDataSet* afa = Clinico("cdsFunAfastamento");
    if (!TemLinha(afa) || !MsgConfirma(QStringLiteral("Confirma exclusão do Afastamento")))
        return;
    afa->Delete();
    aplicaFuncionario();
}

void TfrmFuncionarioCadastro::btnIncAtestadoClick(QObject*)
{
    if (!TemLinha(cdsFuncionario)) {
        MsgInformacao(QStringLiteral("Selecione um Funcionario!"));
        return;
    }
    editaAtestadoExames([] {
        TClientDataSet* ats = Clinico("cdsFunAtestado");
        ats->Append();
        ats->FieldByName(QStringLiteral("ATSCODIGO"))->SetAsInteger(0);
        ats->FieldByName(QStringLiteral("ATSTIPOAFASTAMENTO"))->SetAsInteger(0);
    });
}

void TfrmFuncionarioCadastro::btnAltAtestadoClick(QObject*)
{
    if (!TemLinha(cdsFuncionario)) {
        MensagemErro(QStringLiteral("Selecione um Funcionario!"), QStringLiteral("Atenção"));
        return;
    }
    editaAtestadoExames([] { Clinico("cdsFunAtestado")->Edit(); });
}

void TfrmFuncionarioCadastro::btnExcAtestadoClick(QObject*)
{
    if (!TemLinha(cdsFuncionario))
        return;
    TClientDataSet* ats = Clinico("cdsFunAtestado");
    if (!TemLinha(ats)) {
        MensagemErro(QStringLiteral("Não Exite Atestado para Excluir!"), QStringLiteral("Atenção"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Deseja Excluir o Atestado?")))
        return;
    ats->Delete();
    aplicaFuncionario();
}
