/*
 * Prints training certificates and files them as PDFs. Both paths work on the current row of the
 * shared certificate dataset and on its attendee list, which has to be open before the texts are
 * built because one of them counts its rows. The texts go to the templates twice, as report
 * variables and as a one-row merge dataset that lives as long as the job. A preview hides the
 * pages it does not want and shows the rest. The PDF run instead prepares one certificate per
 * attendee, draws them in batches, cuts each batch into files, then uploads and records every
 * file. The menu at the end leads into both paths.
 */
#include "documents/certificados/certificadoimpressao.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/remote/proxies.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/armazenamento.h"
#include "core/util/cursor.h"
#include "core/util/excecao.h"
#include "core/util/extenso.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "documents/catalog/Certificado.h"
#include "documents/certificados/conjuntos.h"
#include "platform/data/dataset.h"
#include "platform/pdf/paginas.h"
#include "platform/report/error.h"
#include "platform/report/report.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QAction>
#include <QBuffer>
#include <QLocale>
#include <QMenu>
#include <QScopeGuard>
#include <QTime>

#include <memory>
#include <vector>

namespace ncg = catalogo::ArqCadastroGeral;
namespace nar = catalogo::ArqAnaliseRisco;
namespace nce = catalogo::frmEmpCertificado;
using EmpCertificado = ncg::cdsEmpCertificado;
using Participante = ncg::cdsEmpCerFuncionario;
using Detalhado = ncg::cdsEmpCerFunDetalhado;
using CamposMescla = nce::cdsCertificadoCampos;
// The template's variables carry the names of the merge row's fields.
using VariavelCertificado = CamposMescla::Campo;
using Arquivos = catalogo::ArqMain::cdsNucArquivos;

namespace qv::documents {

namespace {

// The template behind four kinds of preview and the PDF run; the syllabus and the attendance list
// load templates of their own.
const QString kCertificados = QStringLiteral("Certificados.fr3");
const QString kSemCertificado = QStringLiteral("Não existe nenhum certificado para visualização. Verifique!");
const QString kSemFuncionarios = QStringLiteral("Certificado sem funcionários para impressão. Verifique !");
// Serves both as the filter when the stored files are opened and as the value written in the new
// row, so the two must stay the same.
const QString kTabelaFuncionario = QStringLiteral("ADMFUNCIONARIO");
// The pages of "Certificados.fr3" and its per-employee band.
const QString kFrente = QStringLiteral("TecEmpCertificado");
// Together with the front, the employee and the company page this makes four; each print from this
// template hides the other three. A page added to the template would show up in all of them until
// it is listed there too.
const QString kVerso = QStringLiteral("TecEmpCertificadoVerso");
const QString kFuncionario = QStringLiteral("TecFunCertificado");
const QString kEmpCer = QStringLiteral("EmpCer");
// No print hides this page: the previews leave it as the template has it, and the PDF run turns it
// on explicitly.
const QString kConteudo = QStringLiteral("pgConteudo");
const QString kBandaFuncionario = QStringLiteral("MDFunCerDados");
const QString kDetalhado = QStringLiteral("dsEmpFunCerDetalhado");
// The certificates of "Gerar PDF" drawn as one document before being cut.
constexpr int kCertificadosPorLote = 100;

// The row of merge values the templates read, in a module of its own while a print lasts.
class TdmCertificadoImpressao : public TModuloDados {
public:
    // The datasets have to be created from the catalog before one can be looked up by name, so the
    // order of the two statements matters.
    TdmCertificadoImpressao()
        : TModuloDados(QStringLiteral("TfrmEmpCertificado"), QStringLiteral("dmCertificadoImpressao"))
    {
        CriaDoCatalogo(GanchosModulo::Nenhum());
        cdsCertificadoCampos = DataSet(CamposMescla::Nome);
    }
    qv::data::TClientDataSet* cdsCertificadoCampos;
};

// Lower-casing first makes the result independent of how the text was typed: "SÃO PAULO" and "são
// paulo" come out the same.
QString proprioCertificado(const QString& texto)
{
    return NomeProprio(texto.toLower());
}

// A fixed locale, so that month names print in Portuguese whatever the language of the machine.
QLocale brasilCertificado()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

// hh:mm typed: the time in the short format; the text as it is when it is no time.
QString horaCertificado(const QString& texto)
{
    // Only the first five characters count: "08:30:00" is read as "08:30". An empty text is no
    // valid time and comes back empty.
    const QTime t = QTime::fromString(texto.left(5), QStringLiteral("HH:mm"));
    return t.isValid() ? brasilCertificado().toString(t, QLocale::ShortFormat) : texto.left(5);
}

// 5 March 2024 becomes "05  de  março  de  2024", with the double spaces of the format; an invalid
// date gives an empty text.
QString dataFimTreinamento(const QDate& d)
{
    return d.isValid() ? brasilCertificado().toString(d, QStringLiteral("dd  'de'  MMMM  'de'  yyyy")) : QString();
}

QString cnpjCertificado(const QString& digitos)
{
    // Punctuation is stripped before counting, so a number already formatted gives the same
    // result: "12345678000195" becomes "12.345.678/0001-95". With any count other than 14 digits
    // the argument goes back exactly as received, not the stripped copy.
    const QString d = SomenteNumeros(digitos);
    if (d.size() != 14)
        return digitos;
    return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

int contaParticipantes()
{
    // A closed list counts as 0 instead of being opened here, so callers open or reread the
    // attendees first.
    const Participante p = certificado::Participantes();
    return p->Active() ? p->RecordCount() : 0;
}

// A setting that is absent or holds nothing but blanks gives an empty text, which prints as blank
// and, for the núcleo registration, skips the positioning.
QString ajusteCertificado(const char* nome)
{
    return qEnvironmentVariable(nome).trimmed();
}

// The núcleo registrations positioned on the configured one (organ, then number).
void posicionaRegistro(const QString& registro)
{
    qv::data::TClientDataSet* reg = dmArqAnaliseRisco->DataSet(nar::cdsNucRegistro::Nome);
    const nar::cdsNucRegistro r(reg);
    // A dataset already open is used as it stands, and a núcleo parameter already filled is kept;
    // the session's núcleo is just the default for a first opening.
    if (!reg->Active()) {
        if (r.Params().NUCCODIGO().Value.isNull())
            r.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        reg->Open();
    }
    // The text splits at the first space: "CREA 5061234567" gives the organ "CREA" and the number
    // "5061234567". Later spaces stay within the number, and a single word leaves the number
    // empty, so the search stops at the organ.
    const QString orgao = registro.section(QLatin1Char(' '), 0, 0);
    const QString numero = registro.section(QLatin1Char(' '), 1).trimmed();
    if (!orgao.isEmpty())
        reg->Locate(nar::cdsNucRegistro::Campo::REGORGAO, orgao, qv::data::loCaseInsensitive);
    // This search passes no case-insensitive option, so it takes the organ as spelled in the row
    // the first search reached, not as typed in the setting.
    if (!numero.isEmpty())
        reg->Locate(
            QStringLiteral("%1;%2").arg(nar::cdsNucRegistro::Campo::REGORGAO, nar::cdsNucRegistro::Campo::REGNUMERO),
            QVariantList{r.REGORGAO()->Value(), numero});
}

// The report variables of a certificate, by name.
struct VariaveisCertificado {
    // A list keeps the order in which the variables were added, and they are set on the report in
    // that same order.
    QList<QPair<QString, QString>> lista;
    void add(const QString& nome, const QString& valor) { lista.append({nome, valor}); }
};

// The texts of the current certificate the prints hand over.
struct TextosCertificado {
    QString nucRazaoSocial, empCidade, numeroFun, data, dataFim, horaInicial, horaFinal, nucRegistro, participantes,
        medico, crmMedico, registro;
    // Reads whatever rows are current at the moment of the call and keeps plain strings, so later
    // moves in the datasets do not change the texts. The attendee list must be open by then, or
    // the count in words is that of zero.
    static TextosCertificado daLinha()
    {
        const EmpCertificado cer = certificado::Certificados();
        const auto emp = certificado::Empresas();
        TextosCertificado t;
        t.nucRazaoSocial = proprioCertificado(Sessao.NucRazaoSocial);
        // With the company dataset closed or empty the city is left blank instead of failing the
        // print.
        t.empCidade
            = certificado::TemLinha(emp.get()) ? proprioCertificado(emp.EMPENDCIDADELOC()->AsString()) : QString();
        t.numeroFun = NumeroPorExtenso(contaParticipantes());
        const QDate inicio = cer.CERDATA()->AsDateTime().date();
        // Month and year with a closing full stop; without a start date the full stop is dropped
        // as well.
        t.data = inicio.isValid()
            ? proprioCertificado(brasilCertificado().toString(inicio, QStringLiteral("MMMM 'de' yyyy")))
                + QLatin1Char('.')
            : QString();
        t.dataFim = dataFimTreinamento(cer.CERDATAFIM()->AsDateTime().date());
        t.horaInicial = horaCertificado(cer.CERHORAINICIO()->AsString());
        t.horaFinal = horaCertificado(cer.CERHORAFINAL()->AsString());
        t.nucRegistro = ajusteCertificado("QUILVANE_CERTIFICADO_REGISTRO_NUCLEO");
        t.participantes = QStringLiteral("Participantes do treinamento sobre \"%1\"").arg(cer.CERNOME()->AsString());
        t.medico = ajusteCertificado("QUILVANE_CERTIFICADO_MEDICO");
        t.crmMedico = ajusteCertificado("QUILVANE_CERTIFICADO_CRM_MEDICO");
        t.registro = ajusteCertificado("QUILVANE_CERTIFICADO_REGISTRO");
        return t;
    }
};

// The merge values of the current certificate in the module's one row.
void preencheCampos(TdmCertificadoImpressao& m, const TextosCertificado& t)
{
    // The row mixes two sources: the prepared texts, which match the report variables, and fields
    // taken straight from the certificate, such as the three rich-text models.
    const EmpCertificado cer = certificado::Certificados();
    const CamposMescla c(m.cdsCertificadoCampos);
    // Creating is needed once per module, while emptying happens on each call, so the dataset ends
    // with exactly one row however often it is filled.
    if (!c->Active())
        c->CreateDataSet();
    c->EmptyDataSet();
    c->Append();
    c.CERTIFICADO()->SetAsString(cer.CERNOME()->AsString());
    c.NUCRAZAOSOCIAL()->SetAsString(t.nucRazaoSocial);
    c.EMPRAZAOSOCIAL()->SetAsString(cer.EMPRAZAOSOCIAL()->AsString());
    c.EMPCNPJ()->SetAsString(cnpjCertificado(cer.EMPCNPJ()->AsString()));
    const QDate inicio = cer.CERDATA()->AsDateTime().date();
    const QDate fim = cer.CERDATAFIM()->AsDateTime().date();
    // These dates are stored as text in numeric form, unlike the end date written out in words
    // further down, which has its own field.
    c.DATAINICIAL()->SetAsString(inicio.isValid() ? inicio.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    c.DATAFINAL()->SetAsString(fim.isValid() ? fim.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    c.HORAS()->SetAsString(cer.CERHORAS()->AsString());
    c.HORAINICIAL()->SetAsString(t.horaInicial);
    c.HORAFINAL()->SetAsString(t.horaFinal);
    c.NUMEROFUN()->SetAsString(t.numeroFun);
    c.CEREMPDADOS()->SetAsString(cer.CEREMPDADOS()->AsString());
    c.CERFUNDADOS()->SetAsString(cer.CERFUNDADOS()->AsString());
    c.CERCONTEUDOPROGRAMATICO()->SetAsString(cer.CERCONTEUDOPROGRAMATICO()->AsString());
    c.DATAFIMTREINAMENTO()->SetAsString(t.dataFim);
    c.EMPCIDADE()->SetAsString(t.empCidade);
    c.NUCREGISTRO()->SetAsString(t.nucRegistro);
    c.EMPCERTIFICADO()->SetAsString(t.participantes);
    c.MEDICONOME()->SetAsString(t.medico);
    c.CRMMEDTRABALHO()->SetAsString(t.crmMedico);
    c.REGISTRO()->SetAsString(t.registro);
    c->Post();
}

// The variables the front and the per-employee certificate share.
void variaveisTreinamento(VariaveisCertificado& v, const TextosCertificado& t)
{
    v.add(VariavelCertificado::NUCRAZAOSOCIAL, t.nucRazaoSocial);
    v.add(VariavelCertificado::EMPCIDADE, t.empCidade);
    v.add(VariavelCertificado::NUCREGISTRO, t.nucRegistro);
    v.add(VariavelCertificado::DATAFIMTREINAMENTO, t.dataFim);
    v.add(VariavelCertificado::HORAINICIAL, t.horaInicial);
    v.add(VariavelCertificado::HORAFINAL, t.horaFinal);
}

// The variables of the per-employee certificate (and of its PDF).
void variaveisFuncionario(VariaveisCertificado& v, const TextosCertificado& t, bool assinatura)
{
    // The signature choice travels to the template as "S" or "N"; the page shown is the same in
    // both cases.
    variaveisTreinamento(v, t);
    v.add(QStringLiteral("Funcionario"), assinatura ? QStringLiteral("S") : QStringLiteral("N"));
}

void aplicaCertificado(qv::report::Report* r, const VariaveisCertificado& v, const QStringList& ocultas)
{
    // Each value is passed as a quoted string, because a report variable holds an expression and
    // bare text would be evaluated as one.
    for (const auto& [nome, valor] : v.lista)
        r->setVariable(nome, qv::report::Report::quoted(valor));
    // Pages are hidden here but never shown again, which works because each job loads the template
    // into a fresh report module.
    for (const QString& p : ocultas)
        r->setPageVisible(p, false);
}

// One print job: the module of the merge values and the report module, the
// template fetched and loaded, the variables and pages set, the preview.
bool visualizaCertificado(
    const QString& modelo, const VariaveisCertificado& v, const QStringList& ocultas, bool comCampos)
{
    CursorTela(Qt::WaitCursor);
    bool cursor = true;
    std::unique_ptr<TdmCertificadoImpressao> campos;
    // Runs on each way out, exceptions included. Being declared after the merge module it also
    // runs before that module is destroyed, so the report goes first and the dataset its templates
    // read goes last. The flag keeps it from resetting a cursor that was already restored.
    const auto fim = qScopeGuard([&] {
        if (cursor)
            CursorTela(Qt::ArrowCursor);
        delete dmArqRelatorioFast;
        dmArqRelatorioFast = nullptr;
    });
    if (comCampos) {
        campos = std::make_unique<TdmCertificadoImpressao>();
        preencheCampos(*campos, TextosCertificado::daLinha());
    }
    // The global report module belongs to this job: created here, deleted and set back to null by
    // the guard above.
    dmArqRelatorioFast = new TdmArqRelatorioFast();
    QString caminho;
    CarregaRelatorio(modelo, Sessao.NucCodigo, caminho);
    // An empty path means no template was obtained. The false result becomes a message for the
    // front print; the other kinds ignore it.
    if (caminho.isEmpty())
        return false;
    qv::report::Report* r = dmArqRelatorioFast->frxReport;
    r->loadFromFile(caminho);
    aplicaCertificado(r, v, ocultas);
    // The wait cursor ends before the preview opens, since the user works in it and the call may
    // last as long as he looks.
    CursorTela(Qt::ArrowCursor);
    cursor = false;
    return dmArqRelatorioFast->ExecutaRelatorio(QStringLiteral("V"));
}

} // namespace

QString NumeroPorExtenso(int numero)
{
    // Used for the attendee count, so the words come from the amount-in-words routine with its
    // second argument false, giving "12(Doze)".
    return QString::number(numero) + QLatin1Char('(') + proprioCertificado(ExtensoReais(numero, false))
        + QLatin1Char(')');
}

void ImprimeCertificado(ImpressaoCertificado tipo)
{
    const EmpCertificado cer = certificado::Certificados();
    // This variable shares its name with the namespace used below. The calls written with "::"
    // still reach the namespace, because lookup before "::" ignores variables.
    const bool certificado = certificado::TemLinha(cer.get());
    // True when there is nobody to print for, including when there is no certificate at all. A
    // closed list is opened on the way, but an open one is kept with its current contents, whereas
    // the front, company and attendance prints reread it each time.
    const auto semParticipantes = [&] {
        if (certificado && !certificado::Participantes()->Active())
            certificado::ReabreParticipantes();
        return !certificado || !certificado::TemLinha(certificado::Participantes().get());
    };
    VariaveisCertificado v;
    switch (tipo) {
    case ImpressaoCertificado::Frente: {
        if (!certificado) {
            MsgInformacao(QStringLiteral("Selecione uma empresa com Certificado !"));
            return;
        }
        // Has to come before the texts are built, because they hold the number of attendees.
        certificado::ReabreParticipantes();
        const TextosCertificado t = TextosCertificado::daLinha();
        if (!t.nucRegistro.isEmpty())
            posicionaRegistro(t.nucRegistro);
        variaveisTreinamento(v, t);
        v.add(VariavelCertificado::NUMEROFUN, t.numeroFun);
        v.add(QStringLiteral("Usuario"), Sessao.UsuNome);
        if (!visualizaCertificado(kCertificados, v, {kVerso, kFuncionario, kEmpCer}, true))
            MsgInformacao(QStringLiteral("Ocorreu um erro ao gerar impressão do Certificado. Verifique!"));
        return;
    }
    case ImpressaoCertificado::Verso:
        if (semParticipantes()) {
            MsgInformacao(QStringLiteral("Não existe funcionário cadastrado no Certificado !"));
            return;
        }
        // Just the heading text goes in as a variable; the other values reach this page through
        // the merge row.
        v.add(VariavelCertificado::EMPCERTIFICADO, TextosCertificado::daLinha().participantes);
        visualizaCertificado(kCertificados, v, {kFrente, kFuncionario, kEmpCer}, true);
        return;
    case ImpressaoCertificado::FuncionarioComAssinatura:
    case ImpressaoCertificado::FuncionarioSemAssinatura: {
        if (semParticipantes()) {
            MsgInformacao(kSemFuncionarios);
            return;
        }
        const TextosCertificado t = TextosCertificado::daLinha();
        if (!t.nucRegistro.isEmpty())
            posicionaRegistro(t.nucRegistro);
        variaveisFuncionario(v, t, tipo == ImpressaoCertificado::FuncionarioComAssinatura);
        visualizaCertificado(kCertificados, v, {kFrente, kVerso, kEmpCer}, true);
        return;
    }
    case ImpressaoCertificado::Certificado: {
        if (!certificado) {
            MsgInformacao(kSemCertificado);
            return;
        }
        certificado::ReabreParticipantes();
        const TextosCertificado t = TextosCertificado::daLinha();
        v.add(VariavelCertificado::NUCRAZAOSOCIAL, t.nucRazaoSocial);
        v.add(VariavelCertificado::EMPCIDADE, t.empCidade);
        v.add(QStringLiteral("DATA"), t.data);
        v.add(VariavelCertificado::MEDICONOME, t.medico);
        v.add(VariavelCertificado::CRMMEDTRABALHO, t.crmMedico);
        v.add(VariavelCertificado::REGISTRO, t.registro);
        v.add(VariavelCertificado::NUMEROFUN, t.numeroFun);
        v.add(VariavelCertificado::DATAFIMTREINAMENTO, t.dataFim);
        visualizaCertificado(kCertificados, v, {kVerso, kFuncionario, kFrente}, true);
        return;
    }
    case ImpressaoCertificado::ConteudoProgramatico:
        if (!certificado) {
            MsgInformacao(kSemCertificado);
            return;
        }
        // No variables, hidden pages or merge row: this template, like the attendance list, works
        // from the datasets alone.
        visualizaCertificado(QStringLiteral("ConteudoProgramatico.fr3"), v, {}, false);
        return;
    case ImpressaoCertificado::ListaPresenca:
        if (!certificado) {
            MsgInformacao(kSemCertificado);
            return;
        }
        certificado::ReabreParticipantes();
        visualizaCertificado(QStringLiteral("CertListaPresenca.fr3"), v, {}, false);
        return;
    }
}

ResultadoPDFCertificado GeraPDFCertificado()
{
    ResultadoPDFCertificado res;
    const EmpCertificado cer = certificado::Certificados();
    // An open list is used as it is; a reread happens just when it is closed. Both checks that
    // follow then cover a missing certificate and an empty list with one message.
    if (certificado::TemLinha(cer.get()) && !certificado::Participantes()->Active())
        certificado::ReabreParticipantes();
    const Participante p = certificado::Participantes();
    if (!certificado::TemLinha(cer.get()) || !certificado::TemLinha(p.get())) {
        MsgInformacao(kSemFuncionarios);
        return res;
    }
    CursorTela(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { CursorTela(Qt::ArrowCursor); });
    // What every attendee's certificate shares: the template (fetched once),
    // the merge values and the variables.
    auto campos = std::make_unique<TdmCertificadoImpressao>();
    const TextosCertificado t = TextosCertificado::daLinha();
    // Filled once for the whole run, since nothing in this row depends on the attendee. The module
    // stays alive to the end of the function because each prepare may read it.
    preencheCampos(*campos, t);
    if (!t.nucRegistro.isEmpty())
        posicionaRegistro(t.nucRegistro);
    VariaveisCertificado v;
    variaveisFuncionario(v, t, true);
    QString modelo;
    {
        // This module exists just for fetching the template and is destroyed at the brace, before
        // the one that draws the certificates is created.
        TdmArqRelatorioFast carga;
        CarregaRelatorio(kCertificados, Sessao.NucCodigo, modelo);
    }
    if (modelo.isEmpty())
        return res;
    const QString nomeCertificado = LimpaNomeArquivo(cer.CERNOME()->AsString());
    const QString fimTexto = LimpaNomeArquivo(cer.CERDATAFIM()->DisplayText());
    // Both values are replaced in a single call, so a training name that happens to contain "%2"
    // is printed as it is.
    const QString descricao = QStringLiteral("Treinamento - %1 - %2")
                                  .arg(cer.CERNOME()->AsString(),
                                      cer.CERDATA()->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
    // A certificate without a signer gives 0 here, and the signing step is then skipped for each
    // file.
    const int signatario = cer.PROCODIGOASS()->AsInteger();
    const Detalhado det = Detalhado::De(dmArqCadastroGeral);
    const Arquivos arquivos(dmArqMain->cdsNucArquivos);

    // The attendees read first: the reads and applies below may touch the set's rows.
    struct Presente {
        int funcionario;
        QString nome;
        bool temporario;
        QVariant cercodigo, empcodigo, cerdata;
    };
    QList<Presente> presentes;
    for (p->First(); !p->Eof(); p->Next())
        presentes.append(
            {p.FUNCODIGO()->AsInteger(), p.FUNNOME()->AsString(), p.FUNORIGEM()->AsString() == QLatin1String("T"),
                p.CERCODIGO()->Value(), p.EMPCODIGO()->Value(), p.CERDATA()->Value()});

    // Each attendee's certificate prepared in turn with his row, a batch of them
    // drawn as one PDF/A and cut into a file each (pages, fonts, XMP and output
    // intent copied as drawn): the fonts are embedded and compressed once a
    // batch, not once a file, and the memory held stays that of one batch.
    TdmArqRelatorioFast relatorio;
    qv::report::Report* r = relatorio.frxReport;
    r->loadFromFile(modelo);
    // Binds the employee band to the detail dataset, which the loop reopens for one attendee at a
    // time; that is how one loaded template yields a different certificate on each prepare.
    r->setBandDataSet(kBandaFuncionario, kDetalhado);
    aplicaCertificado(r, v, {kFrente, kVerso, kEmpCer});
    r->setPageVisible(kConteudo, true);
    qv::report::PdfOptions pdfA;
    pdfA.pdfA = true;
    // One file, once drawn: uploaded, its stored-file row applied and its signing row recorded.
    const auto arquiva = [&](int funcionario, const QString& nome, const QByteArray& documento) {
        // The new identifier ties the two halves together: the file is uploaded under it and the
        // stored-file row keeps it.
        const QString guid = NovoGuid();
        QString retorno;
        bool enviado = false;
        {
            auto* arquivo = new QBuffer;
            arquivo->setData(documento);
            arquivo->open(QIODevice::ReadOnly);
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            enviado = proxy.EnviarArquivoAWS(arquivo, nome, guid, QString(), retorno);
        }
        // A failed upload is told and ends this file alone, with no row written and no count; the
        // remaining files of the batch go on.
        if (!enviado) {
            MensagemErro(retorno, certificado::kAtencao);
            return;
        }
        // The stored-file row first: the signing row names the code it was given.
        arquivos->Close();
        arquivos.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
        arquivos.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        arquivos.Params().ARQTABELA().SetAsString(kTabelaFuncionario);
        arquivos.Params().CHAVE1().SetAsInteger(funcionario);
        arquivos->Open();
        arquivos->Append();
        // Zero stands in for a code not yet given; the real one is read back from the row after
        // the updates are applied.
        arquivos.ARQCODIGO()->SetAsInteger(0);
        arquivos.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
        arquivos.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
        arquivos.ARQTABELA()->SetAsString(kTabelaFuncionario);
        arquivos.ARQCHAVE1()->SetAsInteger(funcionario);
        arquivos.ARQCHAVE2()->SetAsInteger(0);
        arquivos.ARQGUID()->SetAsString(guid);
        arquivos.ARQDESCRICAO()->SetAsString(descricao);
        arquivos.ARQNOME()->SetAsString(nome);
        arquivos.ARQWEB()->SetAsInteger(1);
        arquivos->Post();
        // The argument 0 tolerates no errors and the result is their number. The rejected row is
        // then cancelled so that it does not stay pending in the shared dataset.
        if (arquivos->ApplyUpdates(0) > 0) {
            arquivos->CancelUpdates();
            return; // the data module told why
        }
        const int codigo = arquivos.ARQCODIGO()->AsInteger();
        // Counted as soon as the row is stored, so a signing request that fails is told but does
        // not lower the count.
        ++res.gerados;
        if (signatario > 0 && codigo > 0) {
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            if (!proxy.InsereCertAssinatura(codigo, signatario, retorno))
                MensagemErro(retorno, certificado::kAtencao);
        }
    };
    struct Certificado {
        int funcionario;
        QString nome;
    };
    qv::report::PreparedReport lote;
    std::vector<qv::pdf::FaixaPaginas> faixas;
    QList<Certificado> doLote;
    const auto arquivaLote = [&] {
        // The final call finds nothing left when the number of certificates is zero or an exact
        // multiple of the batch size: 200 are filed in two full batches inside the loop, 250 in
        // two plus a last one of 50.
        if (faixas.empty())
            return;
        QByteArray pdf;
        {
            // The writer lives in its own block so that it is finished with the byte array before
            // the array is cut up.
            QBuffer saida(&pdf);
            saida.open(QIODevice::WriteOnly);
            qv::report::writePreparedPdf(lote, &saida, pdfA, r->reportTemplate().name);
        }
        // Emptied before the cutting, which releases the prepared pages while the files are made
        // and lets the next batch start from its first page.
        lote = qv::report::PreparedReport();
        // The index handed back selects the attendee, so the ranges and the names must be filled
        // in the same order and cleared together, and not before the cutting is over.
        qv::pdf::SeparaPaginas(pdf, faixas,
            [&](int i, const QByteArray& documento) { arquiva(doLote[i].funcionario, doLote[i].nome, documento); });
        faixas.clear();
        doLote.clear();
    };
    for (const Presente& presente : presentes) {
        // Temporary employees are set aside before anything is prepared, so they take no place in
        // the batch.
        if (presente.temporario) {
            res.temporarios << presente.nome;
            continue;
        }
        // Closed first because new parameter values take effect when the dataset is opened again.
        det->Close();
        det.Params().FUNCODIGO().SetAsInteger(presente.funcionario);
        det.Params().CERCODIGO().SetValue(presente.cercodigo);
        det.Params().EMPCODIGO().SetValue(presente.empcodigo);
        det.Params().CERDATA().SetValue(presente.cerdata);
        det->Open();
        r->prepare();
        // The exception ends the whole run: batches already filed stay filed, while the
        // certificates waiting in the current one are dropped.
        if (r->pageCount() == 0)
            throw qv::report::ReportError(QStringLiteral("O relatório não tem páginas"));
        // Records where this certificate begins in the batch and how many pages it has. With two
        // pages each, the third attendee gets the two pages that follow the first four.
        faixas.push_back({qv::report::appendPrepared(lote, r->prepared()), r->pageCount()});
        doLote.append({presente.funcionario,
            QStringLiteral("%1_%2_%3.PDF").arg(nomeCertificado, fimTexto, LimpaNomeArquivo(presente.nome))});
        // Equality is enough, as the list grows by one at a time and is emptied on reaching the
        // limit.
        if (doLote.size() == kCertificadosPorLote)
            arquivaLote();
    }
    // Files the certificates left over from the last, incomplete batch.
    arquivaLote();
    if (!res.temporarios.isEmpty()) {
        QString texto = QStringLiteral("Não foram gerados PDFs para os funcionários temporários abaixo:\r\n");
        for (const QString& n : res.temporarios)
            texto += n + QStringLiteral("\r\n");
        MensagemErro(texto, certificado::kAtencao);
    }
    MsgInformacao(
        QStringLiteral("Certificados gerados com sucesso, verifique a aba Arquivos do cadastro de funcionários."));
    return res;
}

namespace {

// An item of the print menu run through the event guard.
void itemImpressaoCertificado(int tipo)
{
    // An exception raised in a print, such as the one for a report without pages, ends in this
    // guard instead of escaping into the menu's event handling. The PDF result is dropped, because
    // its messages have already been shown.
    qv::core::Protegido([tipo] {
        if (tipo < 0)
            GeraPDFCertificado();
        else
            ImprimeCertificado(ImpressaoCertificado(tipo));
    });
}

} // namespace

void MenuImpressaoCertificado(QMenu* menu, QWidget* dono)
{
    struct Item {
        const char* texto;
        // The enumerators start at 0, so a negative number cannot be mistaken for one of the
        // prints.
        int tipo; // -1: "Gerar PDF"
    };
    static const Item itens[] = {
        {"Frente", int(ImpressaoCertificado::Frente)},
        {"Verso", int(ImpressaoCertificado::Verso)},
        {"Funcionário com Assinatura", int(ImpressaoCertificado::FuncionarioComAssinatura)},
        {"Funcionario sem Assinatura", int(ImpressaoCertificado::FuncionarioSemAssinatura)},
        {"Certificado", int(ImpressaoCertificado::Certificado)},
        {"Conteúdo Programático", int(ImpressaoCertificado::ConteudoProgramatico)},
        {"Lista de Presença", int(ImpressaoCertificado::ListaPresenca)},
        {"Gerar PDF", -1},
    };
    for (const Item& i : itens) {
        QAction* a = menu->addAction(QString::fromUtf8(i.texto));
        const int tipo = i.tipo;
        // The owner widget is the context of the connection, so the item stops firing once that
        // widget is destroyed. The number is captured by value, since the loop variable is gone by
        // the time of the click.
        QObject::connect(a, &QAction::triggered, dono, [tipo] { itemImpressaoCertificado(tipo); });
    }
}

} // namespace qv::documents
