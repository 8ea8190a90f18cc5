// The lower tabs of the employee register: clinical and complementary exams,
// work-accident reports, absences and sick notes. The register applies its
// rules (company restrictions, the billing check, who may delete an exam, which
// form opens for which kind of exam) and leaves the editing to the forms and
// routines of occupational medicine, reached by name.
#include "registry/funcionario/funcionariocadastro.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/forms/acesso.h"
#include "core/forms/relacionaarquivoaws.h"
#include "core/main/telas.h"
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
using qv::ui::mrCancel;
using qv::ui::mrOk;
using qv::registry::Clinico;
using qv::registry::Reabre;
using qv::registry::TemLinha;

namespace {

bool confirma(const QString& texto, qv::MessageIcon icone = qv::MessageIcon::Question)
{
    qv::MessageRequest r;
    r.icon = icone;
    r.caption = QStringLiteral("Atenção");
    r.text = texto;
    r.buttons = qv::Yes | qv::No;
    r.defaultButton = qv::Yes;
    return qv::showMessage(r) == qv::Yes;
}

// A form of occupational medicine shown modally; false (the user told) when it is
// not in this version.
bool mostraForm(const QString& classe, const std::function<void(QDialog*)>& prepara = {})
{
    if (!qv::core::TelaRegistrada(classe)) {
        MsgInformacao(qv::core::RecursoIndisponivel(classe));
        return false;
    }
    std::unique_ptr<QDialog> dlg = qv::core::CriaTela(classe, nullptr);
    if (prepara)
        prepara(dlg.get());
    if (auto* f = qobject_cast<qv::ui::TForm*>(dlg.get()))
        f->ShowModal();
    else
        dlg->exec();
    return true;
}

void desabilita(QDialog* dlg, const char* nome)
{
    if (QWidget* w = dlg->findChild<QWidget*>(QLatin1String(nome)))
        w->setEnabled(false);
}

bool disponivel(const QString& rotina)
{
    if (qv::core::RotinaValoresRegistrada(rotina))
        return true;
    MsgInformacao(qv::core::RecursoIndisponivel(rotina));
    return false;
}

QVariant valor(TClientDataSet* ds, const char* campo)
{
    return ds->FieldByName(QLatin1String(campo))->Value();
}

bool temValor(const QVariant& v)
{
    return v.isValid() && !v.isNull() && !v.toString().isEmpty();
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
    botao->setEnabled(PodeExcluirPelaAssinatura(valor(exames, "ASSINA").toString(), valor(exames, "VALIDACAO"),
                                                Sessao.UsuCodigo));
}

// ---------------------------------------------------------------- clinical exams

void TfrmFuncionarioCadastro::btnIncExaClinicoClick(QObject*)
{
    if (!TemLinha(cdsFuncionario))
        return;
    if (valor(cdsFuncionario, "EMPBLOQGERAL").toInt() == 1) {
        MensagemErro(QStringLiteral("Empresa com Restrição no Cadastro!"), QStringLiteral("Atenção"));
        return;
    }
    const QString form = QStringLiteral("TfrmFunExaClinicoSelMedico");
    if (!qv::core::TelaRegistrada(form)) {
        MsgInformacao(qv::core::RecursoIndisponivel(form));
        return;
    }
    TClientDataSet* exames = Clinico("cdsExaClinico");
    exames->Append();
    exames->FieldByName(QStringLiteral("FEACODIGO"))->SetAsInteger(0);
    for (const char* h : {"FEADISPNEIA", "FEADORCOLUNAVERT", "FEAGASTRALGIA", "FEAAFPDM", "FEAAFPHAS", "FEAAFPAVC",
                          "FEAAFPIAM", "FEAAFMDM", "FEAAFMHAS", "FEAAFMAVC", "FEAAFMIAM"})
        exames->FieldByName(QLatin1String(h))->SetAsInteger(0);
    QVariantMap senha{{QStringLiteral("TABELA"), QStringLiteral("ADMFUNEXAMECLINICO")}};
    if (qv::core::RotinaValoresRegistrada(QStringLiteral("GerarSenhaCodigo"))
        && qv::core::ChamaRotina(QStringLiteral("GerarSenhaCodigo"), senha))
        exames->FieldByName(QStringLiteral("ATESENHACODIGO"))->SetAsString(senha.value(QStringLiteral("SENHA")).toString());
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        int proCodigo = 0;
        QString proNome;
        proxy.MedicoCoordenador(empresa(), Sessao.NucCodigo, valor(cdsFuncionario, "FUNCODIGO").toInt(), proCodigo, proNome);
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
        if (!pro->IsEmpty()) {
            exames->FieldByName(QStringLiteral("PROCODIGO"))->SetValue(valor(pro, "PROCODIGO"));
            exames->FieldByName(QStringLiteral("PRONOME"))->SetValue(valor(pro, "PRONOME"));
            exames->FieldByName(QStringLiteral("PROREGISTRO"))->SetValue(valor(pro, "PROREGISTRO"));
        }
        pro->SetFiltered(false);
    }
    mostraForm(form);
}

void TfrmFuncionarioCadastro::actASORapidoClick()
{
    if (!TemLinha(cdsFuncionario))
        return;
    QVariantMap v{{QStringLiteral("FUNCODIGO"), valor(cdsFuncionario, "FUNCODIGO")},
                  {QStringLiteral("TIPOEXAME"), 0},
                  {QStringLiteral("DATA"), 0},
                  {QStringLiteral("ATECODIGO"), -1},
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
    if (!qv::core::TelaRegistrada(form)) {
        MsgInformacao(qv::core::RecursoIndisponivel(form));
        return;
    }
    exames->Edit();
    const QVariant data = valor(exames, "FEADATA");
    const bool bloqueiaData = temValor(data) && faturado(data);
    mostraForm(form, [bloqueiaData](QDialog* d) {
        if (bloqueiaData)
            desabilita(d, "deDataCadastro");
    });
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
    const QVariant codigo = valor(exames, "FEACODIGO");
    if (faturado(valor(exames, "FEADATA"))) {
        MensagemErro(QStringLiteral("Data do Exame Clínico incompatível com o último faturamento!"), QStringLiteral("Atenção"));
    } else if (confirma(QStringLiteral("Confirma a exclusão do Exame Clínico?"))) {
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
        QVariantMap v{{QStringLiteral("ASO"), aso},          {QStringLiteral("FICHA"), ficha},
                      {QStringLiteral("MARCAS"), marcas},    {QStringLiteral("TEMPOEMPRESA"), tempo},
                      {QStringLiteral("PREPARA"), true},     {QStringLiteral("DATASEXAMES"), true},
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
        QVariantMap v{{QStringLiteral("FEATIPOEXAME"), valor(exames, "FEATIPOEXAME")},
                      {QStringLiteral("DATASCOMPLEMENTARES"), opcao.startsWith(QStringLiteral("Com"))},
                      {QStringLiteral("FLAG"), true},
                      {QStringLiteral("DATA"), valor(exames, "FEADATAREALIZADO")},
                      {QStringLiteral("MODO"), QStringLiteral("V")}};
        qv::core::ChamaRotina(QStringLiteral("ImprimirASOGrafica"), v);
    } else if (opcao == QStringLiteral("Imprimir Encaminhamento") || opcao == QStringLiteral("Imprimir Receituário")) {
        const bool encaminhamento = opcao == QStringLiteral("Imprimir Encaminhamento");
        if (!temExame) {
            MensagemErro(QStringLiteral("Não existe exame cadastrado para imprimir"), QStringLiteral("Atenção"));
            return;
        }
        if (valor(exames, encaminhamento ? "FEAENCESPECIALISTA" : "FEARECEITAMED").toInt() != 1) {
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
        QVariantMap v{{QStringLiteral("LIMPA"), true},
                      {QStringLiteral("CODIGOS"), QStringList{valor(exames, "FEACODIGO").toString()}},
                      {QStringLiteral("ORIGEM"), 1},
                      {QStringLiteral("PERGUNTA"), false},
                      {QStringLiteral("PDF"), false}};
        qv::core::ChamaRotina(QStringLiteral("ImprimirGuiaEncaminhamento"), v);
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
        const int cli = valor(cdsFuncionario, "CLICODIGO").toInt();
        TfrmRelacionaArquivoAWS::RelacionarArquivo(cli, valor(cdsFuncionario, "NUCCODIGO").toInt(),
                                                   QStringLiteral("ADMFUNEXAMECLINICO"), valor(exames, "FEACODIGO").toInt(),
                                                   0, cli == Sessao.CliCodigo ? 2 : 1);
    } else if (opcao == QStringLiteral("Visualizar Assinatura")) {
        if (temExame)
            MostraAssinatura(valor(exames, "ASSINA").toString());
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
    QString nome = valor(cdsFuncionario, "FUNNOME").toString();
    nome.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString aso = pasta + nome + QStringLiteral("_ASO.pdf");
    const QString guia = pasta + nome + QStringLiteral("_GUIA.pdf");
    const QString zip = pasta + nome + QStringLiteral(".zip");
    QVariantMap v{{QStringLiteral("FEACODIGO"), valor(exames, "FEACODIGO")},
                  {QStringLiteral("ASO"), true},
                  {QStringLiteral("FICHA"), true},
                  {QStringLiteral("EXAMINADOR"), QString()},
                  {QStringLiteral("REGISTRO"), QString()},
                  {QStringLiteral("FEATPEXDESC"), valor(exames, "FEATPEXDESC")},
                  {QStringLiteral("FEATIPOEXAME"), valor(exames, "FEATIPOEXAME")},
                  {QStringLiteral("DATA"), 0},
                  {QStringLiteral("PDF"), true},
                  {QStringLiteral("ARQUIVO"), aso}};
    qv::core::ChamaRotina(QStringLiteral("ImprimirASOAgendamento"), v);
    // The complementary exams of this ASO get the referral guide.
    QStringList codigos;
    if (TClientDataSet* funAso = qv::registry::ModuloClinico()->AchaDataSet(QStringLiteral("cdsFunAso"))) {
        Reabre(funAso, {{"FUNCODIGO", valor(cdsFuncionario, "FUNCODIGO")}, {"FEACODIGOCLINICO", valor(exames, "FEACODIGO")}});
        for (funAso->First(); !funAso->Eof(); funAso->Next())
            codigos << funAso->FieldByName(QStringLiteral("FEACODIGOCOMPL"))->AsString();
    }
    QFile::remove(guia);
    if (!codigos.isEmpty()) {
        QVariantMap g{{QStringLiteral("LIMPA"), true}, {QStringLiteral("CODIGOS"), codigos},
                      {QStringLiteral("ORIGEM"), 0},   {QStringLiteral("PERGUNTA"), false},
                      {QStringLiteral("PDF"), true},   {QStringLiteral("ARQUIVO"), guia}};
        qv::core::ChamaRotina(QStringLiteral("ImprimirGuiaEncaminhamento"), g);
    }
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
    if (valor(cdsFuncionario, "EMPBLOQGERAL").toInt() == 1 || valor(cdsFuncionario, "EMPBLOQCOMP").toInt() == 1) {
        MsgInformacao(QStringLiteral("Empresa com Restrição no Cadastro!"));
        return;
    }
    const QString form = QStringLiteral("TfrmFunExaComplementarManut");
    if (!qv::core::TelaRegistrada(form)) {
        MsgInformacao(qv::core::RecursoIndisponivel(form));
        return;
    }
    Reabre(dmArqConsulta->DataSet(QStringLiteral("cdsProfExame")), {{"EMPCODIGO", empresa()}});
    mostraForm(form);
}

void TfrmFuncionarioCadastro::grdExaComplementarDblClick()
{
    TClientDataSet* exames = Clinico("cdsExaComplementar");
    if (!TemLinha(exames))
        return;
    const QString form = QStringLiteral("TfrmConfirmaExameComplementar");
    if (!qv::core::TelaRegistrada(form)) {
        MsgInformacao(qv::core::RecursoIndisponivel(form));
        return;
    }
    const QVariant data = valor(exames, "FEADTENCAMINHADO");
    const bool bloqueia = temValor(data) && faturado(data);
    mostraForm(form, [bloqueia](QDialog* d) {
        if (bloqueia)
            desabilita(d, "meDataEncaminhado");
    });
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
    const QVariant encaminhado = valor(exames, "FEADTENCAMINHADO");
    if (temValor(encaminhado) && faturado(encaminhado)) {
        MensagemErro(QStringLiteral("Data do Exame Complementar incompatível com o último faturamento!"),
                     QStringLiteral("Atenção"));
        btnExcExameComplementar->setEnabled(bAcessoExclusaoComp);
        return;
    }
    if (confirma(QStringLiteral("Confirma a exclusão do Exame?"))) {
        // An audiometry or a visual acuity takes its record of the realisation date along.
        const int tipo = valor(exames, "EXAATETIPO").toInt();
        const QVariant codigo = valor(exames, "FEACODIGO");
        const QVariant realizado = valor(exames, "FEADTREALIZADO");
        TClientDataSet* detalhe =
            tipo == 2 ? Clinico("cdsExaAudiometrico") : tipo == 1 ? Clinico("cdsExaAcuVisual") : nullptr;
        if (detalhe && temValor(realizado) && TemLinha(detalhe)) {
            for (detalhe->First(); !detalhe->Eof(); detalhe->Next())
                if (valor(detalhe, "FEADATA").toDateTime().date() == realizado.toDateTime().date()) {
                    detalhe->Delete();
                    break;
                }
        }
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
        MsgInformacao(QStringLiteral("Empresa sem acesso a esse tipo de serviço !"));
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
    const QVariant proUsuario = TemLinha(usuario) ? valor(usuario, "PROCODIGO") : QVariant();
    const bool mesmoProfissional = temValor(proUsuario) && proUsuario.toInt() == valor(exames, "PROCODIGO").toInt();
    const QVariant realizado = valor(exames, "FEADTREALIZADO");
    auto localiza = [&](TClientDataSet* ds) {
        if (!TemLinha(ds) || !temValor(realizado))
            return false;
        for (ds->First(); !ds->Eof(); ds->Next())
            if (valor(ds, "FEADATA").toDateTime().date() == realizado.toDateTime().date())
                return true;
        return false;
    };
    switch (valor(exames, "EXAATETIPO").toInt()) {
    case 2: {
        if (!qv::core::TelaRegistrada(QStringLiteral("TfrmFunExaAudiometria"))) {
            MsgInformacao(qv::core::RecursoIndisponivel(QStringLiteral("TfrmFunExaAudiometria")));
            return;
        }
        TClientDataSet* aud = Clinico("cdsExaAudiometrico");
        bool edita = false;
        if (localiza(aud)) {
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
            aud->FieldByName(QStringLiteral("PROCODIGO"))->SetValue(valor(exames, "PROCODIGO"));
            aud->FieldByName(QStringLiteral("PRONOME"))->SetValue(valor(exames, "PRONOME"));
            aud->FieldByName(QStringLiteral("FEADATA"))->SetValue(realizado);
            edita = true;
        }
        mostraForm(QStringLiteral("TfrmFunExaAudiometria"), [edita](QDialog* d) {
            for (const char* n : {"btnGravar", "pcDados"})
                if (QWidget* w = d->findChild<QWidget*>(QLatin1String(n)))
                    w->setEnabled(edita);
        });
        break;
    }
    case 1: {
        if (!qv::core::TelaRegistrada(QStringLiteral("TfrmFunExaAcuidade"))) {
            MsgInformacao(qv::core::RecursoIndisponivel(QStringLiteral("TfrmFunExaAcuidade")));
            return;
        }
        TClientDataSet* acu = Clinico("cdsExaAcuVisual");
        bool somenteLeitura = false;
        if (localiza(acu)) {
            if (mesmoProfissional || (TemLinha(usuario) && valor(usuario, "GRUCODIGO").toInt() == 1))
                acu->Edit();
            else
                somenteLeitura = true;
        } else {
            acu->Append();
            acu->FieldByName(QStringLiteral("FEACODIGO"))->SetAsInteger(0);
            acu->FieldByName(QStringLiteral("FEADATA"))->SetValue(realizado);
            acu->FieldByName(QStringLiteral("FEATIPOEXAME"))->SetValue(valor(exames, "FEATIPOEXAME"));
            acu->FieldByName(QStringLiteral("FEAPOSOPTOOELIM"))->SetAsInteger(200);
            acu->FieldByName(QStringLiteral("FEAPOSOPTOODLIM"))->SetAsInteger(200);
        }
        mostraForm(QStringLiteral("TfrmFunExaAcuidade"), [somenteLeitura](QDialog* d) {
            if (somenteLeitura)
                for (const char* n : {"btnGravar", "pcAcuidade"})
                    desabilita(d, n);
        });
        break;
    }
    case 5:
    case 6: {
        const bool clinica = valor(exames, "EXAATETIPO").toInt() == 5;
        const QString editor = clinica ? QStringLiteral("TfrmAvaliacaoClinicaCadastro.Editar")
                                       : QStringLiteral("TfrmAvaliacaoPsicologicaCadastro.Editar");
        if (!disponivel(editor))
            return;
        QVariantMap v{{QStringLiteral("FUNCODIGO"), valor(cdsFuncionario, "FUNCODIGO")},
                      {QStringLiteral("FEACODIGO"), valor(exames, "FEACODIGO")},
                      {QStringLiteral("PROCODIGO"), valor(exames, "PROCODIGO")},
                      {QStringLiteral("EXACODIGO"), valor(exames, "EXACODIGO")}};
        if (!qv::core::ChamaRotina(editor, v) && v.contains(QStringLiteral("TEXTO")))
            MensagemErro(v.value(QStringLiteral("TEXTO")).toString(), QStringLiteral("Atenção"));
        break;
    }
    case 7: {
        if (!disponivel(QStringLiteral("TfrmFunExaDinamometrico")))
            return;
        QVariantMap v{{QStringLiteral("FUNCODIGO"), valor(cdsFuncionario, "FUNCODIGO")},
                      {QStringLiteral("FEACODIGO"), valor(exames, "FEACODIGO")},
                      {QStringLiteral("PROCODIGO"), valor(exames, "PROCODIGO")},
                      {QStringLiteral("FEADATA"), realizado}};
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
    QVariantMap v{{QStringLiteral("LIMPA"), true},           {QStringLiteral("CODIGOS"), codigos},
                  {QStringLiteral("ORIGEM"), 0},             {QStringLiteral("PERGUNTA"), umaAudiometria},
                  {QStringLiteral("PDF"), false}};
    qv::core::ChamaRotina(QStringLiteral("ImprimirGuiaEncaminhamento"), v);
}

// ---------------------------------------------------------------- CAT, absences, sick notes

void TfrmFuncionarioCadastro::btnIncCatClick(QObject*)
{
    if (!TemLinha(cdsFuncionario)) {
        MensagemErro(QStringLiteral("Selecionar um funcionário para incluir uma nova CAT!"), QStringLiteral("Atenção"));
        return;
    }
    QVariantMap v{{QStringLiteral("FUNCODIGO"), valor(cdsFuncionario, "FUNCODIGO")},
                  {QStringLiteral("INCLUIR"), true},
                  {QStringLiteral("CATCODIGO"), 0}};
    if (qv::core::ChamaRotina(QStringLiteral("ManterCAT"), v))
        refreshFuncionario();
}

void TfrmFuncionarioCadastro::btnAltCatClick(QObject*)
{
    TClientDataSet* cat = Clinico("cdsFunCat");
    if (!TemLinha(cat)) {
        MensagemErro(QStringLiteral("Não existe CAT para editar!"), QStringLiteral("Atenção"));
        return;
    }
    QVariantMap v{{QStringLiteral("FUNCODIGO"), valor(cdsFuncionario, "FUNCODIGO")},
                  {QStringLiteral("INCLUIR"), false},
                  {QStringLiteral("CATCODIGO"), valor(cat, "CATCODIGO")}};
    if (qv::core::ChamaRotina(QStringLiteral("ManterCAT"), v))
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
    QVariantMap v{{QStringLiteral("FUNCODIGO"), valor(cdsFuncionario, "FUNCODIGO")},
                  {QStringLiteral("INCLUIR"), true},
                  {QStringLiteral("AFACODIGO"), TemLinha(afa) ? valor(afa, "AFACODIGO") : QVariant(0)}};
    if (qv::core::ChamaRotina(QStringLiteral("ManterAfastamento"), v))
        refreshFuncionario();
}

void TfrmFuncionarioCadastro::btnAltAfastamentoClick(QObject*)
{
    TClientDataSet* afa = Clinico("cdsFunAfastamento");
    if (!TemLinha(afa)) {
        MsgInformacao(QStringLiteral("Não existem registros para serem Alterados."));
        return;
    }
    QVariantMap v{{QStringLiteral("FUNCODIGO"), valor(cdsFuncionario, "FUNCODIGO")},
                  {QStringLiteral("INCLUIR"), false},
                  {QStringLiteral("AFACODIGO"), valor(afa, "AFACODIGO")}};
    if (qv::core::ChamaRotina(QStringLiteral("ManterAfastamento"), v))
        refreshFuncionario();
}

void TfrmFuncionarioCadastro::btnExcAfastamentoClick(QObject*)
{
    TClientDataSet* afa = Clinico("cdsFunAfastamento");
    if (!TemLinha(afa) || !confirma(QStringLiteral("Confirma exclusão do Afastamento")))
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
    const QString form = QStringLiteral("TfrmFunAtestadoManut");
    if (!qv::core::TelaRegistrada(form)) {
        MsgInformacao(qv::core::RecursoIndisponivel(form));
        return;
    }
    try {
        TClientDataSet* ats = Clinico("cdsFunAtestado");
        ats->Append();
        ats->FieldByName(QStringLiteral("ATSCODIGO"))->SetAsInteger(0);
        ats->FieldByName(QStringLiteral("ATSTIPOAFASTAMENTO"))->SetAsInteger(0);
        mostraForm(form);
    } catch (const std::exception& e) {
        MensagemErro(QString::fromLatin1(typeid(e).name()) + QStringLiteral(" Erro: ") + QString::fromUtf8(e.what()),
                     QStringLiteral("Atenção"));
    }
}

void TfrmFuncionarioCadastro::btnAltAtestadoClick(QObject*)
{
    if (!TemLinha(cdsFuncionario)) {
        MensagemErro(QStringLiteral("Selecione um Funcionario!"), QStringLiteral("Atenção"));
        return;
    }
    const QString form = QStringLiteral("TfrmFunAtestadoManut");
    if (!qv::core::TelaRegistrada(form)) {
        MsgInformacao(qv::core::RecursoIndisponivel(form));
        return;
    }
    try {
        Clinico("cdsFunAtestado")->Edit();
        mostraForm(form);
    } catch (const std::exception& e) {
        MensagemErro(QString::fromLatin1(typeid(e).name()) + QStringLiteral(" Erro: ") + QString::fromUtf8(e.what()),
                     QStringLiteral("Atenção"));
    }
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
    if (!confirma(QStringLiteral("Deseja Excluir o Atestado?")))
        return;
    ats->Delete();
    aplicaFuncionario();
}
