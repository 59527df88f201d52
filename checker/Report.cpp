// The findings and how VRNCheck.exe writes them.
#include "checker/InstallCheck.h"

#include "framework/Text.h"
#include "ui/Catalogue.h"

// Collects the findings of the checks in the order they are added and turns them into text lines
// and an exit code. The counts are worked out from the list at each call, so the exit code and the
// summary agree with whatever has been added so far. The quoting helpers build the text that a
// check puts inside a finding.
void CheckReport::Add(Severity severity, const std::string& where, const std::string& what) {
    m_findings.push_back({severity, where, what});
}

int CheckReport::Count(Severity severity) const {
    int n = 0;
    for (const Finding& f : m_findings)
        if (f.severity == severity) ++n;
    return n;
}

int CheckReport::ExitCode() const {
    if (Count(Severity::Error)) return 2;
    if (Count(Severity::Warning)) return 1;
    return 0;
}

std::string FindingLine(const Finding& finding) {
    // Each label is seven characters wide, so the places after them start in the same column.
    const char* label = finding.severity == Severity::Error     ? "ERROR  "
                        : finding.severity == Severity::Warning ? "WARNING"
                                                                : "OK     ";
    return std::string(label) + " " + finding.where + ": " + finding.what;
}

std::string SummaryLine(const CheckReport& report) {
    return fw::Format("%d errors, %d warnings", report.Count(Severity::Error), report.Count(Severity::Warning));
}

std::string MessageQuote(TextId kind, int errorCode) {
    // The English text, as the message box shows it; one line here.
    std::string text = fw::Narrow(FormatCatalogueText(kind, false, errorCode));
    for (char& c : text)
        if (c == '\n') c = ' ';
    return fw::Format("message %u \"%s\"", kind, text.c_str());
}

std::string LogQuote(const std::string& line) { return " Log: " + line; }
