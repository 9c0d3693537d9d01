// Scenario parsing and running (see scenario.h).
#include "zu/simhost/scenario.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "text_util.h"
#include "zu/platform/files.h"
#include "zu/simhost/simulator.h"

namespace zu::simhost {

// Splits a line into words at blanks, tabs, CR and LF; a '#' outside quotes ends the line, and
// double quotes hold blanks and '#' inside one word. With `keep_quotes` the quote characters stay
// in the word. For example, `at 1 cdu "A B" # x` gives at, 1, cdu and A B, or "A B" with its
// quotes kept. A quote in mid-word continues that word: ab"c d" gives abc d.
bool SplitScenarioWords(const std::string& line, std::vector<std::string>* words,
                        std::string* error, bool keep_quotes) {
    words->clear();
    std::string word;
    bool in_word = false;
    bool quoted = false;
    for (char c : line) {
        // Inside quotes every character, blanks and '#' included, joins the word until the closing
        // quote.
        if (quoted) {
            if (c == '"') {
                quoted = false;
                if (keep_quotes) word += c;
            } else {
                word += c;
            }
            continue;
        }
        // A '#' only starts a comment here, outside quotes, so "#1" in quotes stays text.
        if (c == '#') break;
        if (c == '"') {
            quoted = true;
            // Set even before any character so that "" alone still yields an empty word.
            in_word = true;
            if (keep_quotes) word += c;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Several blanks in a row push nothing, since `in_word` is already false after the
            // first.
            if (in_word) words->push_back(std::move(word));
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    // The words split so far stay in `words`; a caller must go by the false return.
    if (quoted) {
        *error = "a double quote is not closed";
        return false;
    }
    // The last word has no blank after it to push it.
    if (in_word) words->push_back(std::move(word));
    return true;
}

namespace {

// A command as its results show it: its words from the verb on, a word
// with blanks (or none) in double quotes, and the whole echoed as any field
// of the file is (text::Echo).
std::string CommandText(const std::vector<std::string>& words) {
    // Starts at index 2, so "at" and the time are left out: the words at, 5, click, My Gauge, 3
    // give click "My Gauge" 3.
    std::string command;
    for (size_t i = 2; i < words.size(); ++i) {
        if (i > 2) command += ' ';
        // An empty word is quoted so that it still shows, as "".
        const bool needs_quotes =
            words[i].find_first_of(" \t") != std::string::npos || words[i].empty();
        command += needs_quotes ? "\"" + words[i] + "\"" : words[i];
    }
    return text::Echo(command);
}

}  // namespace

// Each non-blank line must read "at SECONDS VERB ARGS". It becomes one result, kept in file order,
// and one command, whose `result` indexes that result. On any error `out` is left as it was, and
// the message names the file and line.
bool Scenario::Parse(const std::string& content, const std::string& source_name, Scenario* out,
                     std::string* error) {
    Scenario s;
    // The name is shown in every message about the file: escaped and cut as
    // the file's own fields are.
    s.source_name_ = text::Echo(source_name);
    std::istringstream in(content);
    std::string line;
    int line_no = 0;
    // Lines are counted from 1 and blank or comment-only lines are counted too, so a message's
    // line number is the file's own.
    while (std::getline(in, line)) {
        ++line_no;
        const std::string where = s.source_name_ + ":" + std::to_string(line_no) + ": ";
        std::vector<std::string> words;
        std::string problem;
        if (!SplitScenarioWords(line, &words, &problem)) {
            *error = where + problem;
            return false;
        }
        if (words.empty()) continue;
        if (words[0] != "at" || words.size() < 3) {
            *error = where + "expected 'at SECONDS COMMAND ...'";
            return false;
        }
        const auto at = text::ParseDouble(words[1]);
        // `!(*at >= 0)` rejects NaN as well as negative times; times above 1e9 s are refused.
        if (!at || !(*at >= 0) || *at > 1e9) {
            *error = where + "'" + text::Echo(words[1]) + "' is not a time in seconds (0 or more)";
            return false;
        }
        const std::string& verb_name = words[2];
        const ScenarioVerb* verb = nullptr;
        // The loop keeps the last verb with a matching name, so a model verb appended after the
        // built-in ones with the same name would be the one used.
        for (const ScenarioVerb& v : ScenarioVerbs()) {
            if (v.name == verb_name) verb = &v;
        }
        if (verb == nullptr) {
            std::string known;
            for (const ScenarioVerb& v : ScenarioVerbs())
                known += (known.empty() ? "" : ", ") + v.name;
            *error =
                where + "unknown command '" + text::Echo(verb_name) + "' (commands: " + known + ")";
            return false;
        }
        std::vector<std::string> quoted_words;
        // The second split runs on the same line, whose quotes were already found closed, so it
        // cannot fail; verbs marked `quoted_words` then see their arguments with the quotes kept.
        if (verb->quoted_words) SplitScenarioWords(line, &quoted_words, &problem, true);
        const std::vector<std::string>& given = verb->quoted_words ? quoted_words : words;
        // Arguments begin after "at", the time and the verb.
        const std::vector<std::string> args(given.begin() + 3, given.end());
        // An empty action means the arguments were refused, and `problem` then says why.
        ScenarioAction action = verb->parse(args, &problem);
        if (!action) {
            *error = where + problem + " (usage: " + verb->usage + ")";
            return false;
        }
        ScenarioResult result;
        result.line = line_no;
        result.at = *at;
        // The shown command is built from the plain words, so the quotes kept for the verb do not
        // appear twice.
        result.command = CommandText(words);
        Command c;
        c.at = *at;
        c.is_check = verb->is_check;
        c.action = std::move(action);
        if (verb->check) {
            // The check keeps its own copy of the arguments, because CheckTargets runs it after
            // parsing is done.
            c.check = [check = verb->check, args](Simulator& sim, std::string* what) {
                return check(args, sim, what);
            };
        }
        // Commands are reordered by time below, but results keep file order, so each command keeps
        // this index into `results_`.
        c.result = s.results_.size();
        s.results_.push_back(std::move(result));
        s.commands_.push_back(std::move(c));
    }
    // A stable sort keeps commands with equal times in their file order, so two lines at 5 s run
    // top to bottom.
    std::stable_sort(s.commands_.begin(), s.commands_.end(),
                     [](const Command& a, const Command& b) { return a.at < b.at; });
    *out = std::move(s);
    return true;
}

bool Scenario::Load(const std::filesystem::path& file, Scenario* out, std::string* error) {
    std::string text;
    const platform::HostFileRead read = platform::ReadWholeHostFile(file.string(), &text);
    if (read.result != platform::HostFileRead::Result::kRead) {
        *error = "cannot read scenario " + file.string();
        if (read.result == platform::HostFileRead::Result::kNotRegular)
            *error += ": " + std::string(read.not_regular);
        return false;
    }
    // Messages show the file name without its folders.
    return Parse(text, file.filename().string(), out, error);
}

// Runs each command's load-time check, such as a click's gauge and rectangle. The problems are
// sorted by line so they come in file order even though the commands are in time order.
std::vector<std::string> Scenario::CheckTargets(Simulator& sim) const {
    std::vector<std::pair<int, std::string>> found;
    for (const Command& c : commands_) {
        std::string problem;
        if (c.check && !c.check(sim, &problem))
            found.emplace_back(results_[c.result].line, problem);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> problems;
    for (const auto& [line, problem] : found) {
        problems.push_back(source_name_ + ":" + std::to_string(line) + ": " + problem);
    }
    return problems;
}

std::vector<std::string> Scenario::CommandsAfter(double end_seconds) const {
    std::vector<std::string> late;
    for (const ScenarioResult& r : results_) {
        // The same allowance as RunDue's.
        if (r.line == 0 || r.at <= end_seconds + 1e-9) continue;
        char at[32];
        // %g keeps short times short: 2.5 prints as "2.5".
        std::snprintf(at, sizeof at, "%g", r.at);
        late.push_back(source_name_ + ":" + std::to_string(r.line) + ": at " + at +
                       " s: " + r.command);
    }
    return late;
}

double Scenario::LastTime() const {
    // Commands are sorted by time, so the last one holds the latest time.
    return commands_.empty() ? 0.0 : commands_.back().at;
}

// `next_` is a cursor through the time-sorted commands, so each command runs once, in the first
// call whose `now_seconds` reaches its time. The returned results are copies; the kept ones stay
// in `results_`.
std::vector<ScenarioResult> Scenario::RunDue(ScenarioContext& ctx, double now_seconds) {
    std::vector<ScenarioResult> ran;
    // A small allowance so that "at 0.1" runs in the frame that ends at 100 ms.
    while (next_ < commands_.size() && commands_[next_].at <= now_seconds + 1e-9) {
        Command& c = commands_[next_++];
        ScenarioResult& r = results_[c.result];
        r.ran = true;
        // The frame the command ran in is kept with its result.
        r.frame = ctx.sim.frame();
        r.ok = c.action(ctx, &r.message);
        ran.push_back(r);
    }
    return ran;
}

// Marks the commands still pending as never run. Unrun actions count as passed and unrun checks as
// failed. `next_` ends at the end, so a second call returns nothing.
std::vector<ScenarioResult> Scenario::Finish() {
    std::vector<ScenarioResult> missed;
    for (; next_ < commands_.size(); ++next_) {
        Command& c = commands_[next_];
        ScenarioResult& r = results_[c.result];
        r.ok = !c.is_check;
        r.message = "never ran: the flight ended before its time";
        missed.push_back(r);
    }
    return missed;
}

// Adds a failure that belongs to no command. It takes no line, so CommandsAfter passes over it.
void Scenario::RecordFailure(double at, uint64_t frame, const std::string& what,
                             const std::string& message) {
    ScenarioResult r;
    r.at = at;
    r.frame = frame;
    r.command = what;
    r.ran = true;
    r.ok = false;
    r.message = message;
    results_.push_back(std::move(r));
}

int Scenario::failures() const {
    int n = 0;
    // Counts every result not ok, never-run checks among them once Finish has marked them.
    for (const ScenarioResult& r : results_) n += r.ok ? 0 : 1;
    return n;
}

}  // namespace zu::simhost
