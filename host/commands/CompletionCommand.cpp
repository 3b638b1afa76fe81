/*
 * Prints the shell completion scripts and answers the queries those scripts send back. A query
 * carries the index of the word being completed and the whole command line; the answer is one
 * candidate per line. The usage and options texts of the command table serve as the grammar: they
 * are parsed on each query into positional forms and into options with their value placeholders.
 * The words already typed then select the forms that still fit, and the placeholder at the next
 * position decides what is offered.
 */
#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "FirstRun.h"
#include "HostError.h"
#include "daemon/HostSettings.h"
#include <saverkit/ScreenSaverDefaults.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

using namespace saverkit;

namespace {

// The scripts only ask saverhost: what to offer comes from the command table at the time of
// asking, so it cannot drift from the commands. "@directories" and "@files" ask the shell for
// its own completion of names.
const char* const bashScript = R"script(# bash completion for saverhost
_saverhost()
{
    local cur=${COMP_WORDS[COMP_CWORD]} words
    words=$("${COMP_WORDS[0]}" completion candidates -- "$COMP_CWORD" "${COMP_WORDS[@]}" 2>/dev/null)
    case $words in
    @directories) COMPREPLY=($(compgen -d -- "$cur")) ;;
    @files) COMPREPLY=($(compgen -f -- "$cur")) ;;
    *) COMPREPLY=($(compgen -W "$words" -- "$cur")) ;;
    esac
}
complete -o filenames -F _saverhost saverhost
)script";

// zsh counts CURRENT from 1, so one is subtracted to give the zero-based index that bash's
// COMP_CWORD already is.
const char* const zshScript = R"script(#compdef saverhost
# zsh completion for saverhost
local -a candidates
candidates=("${(@f)$("${words[1]}" completion candidates -- "$((CURRENT - 1))" "${words[@]}" 2>/dev/null)}")
case $candidates in
@directories) _directories ;;
@files) _files ;;
*) compadd -a candidates ;;
esac
)script";

// A lone "-" counts as an ordinary word.
bool isOptionWord(const std::string& word)
{
    return word.size() > 1 && word[0] == '-';
}

// One form of a command as its usage line gives it: the words after the name that stand for
// positional arguments ("read", "MODULE", "KEY", "bash|zsh"), option groups left out.
std::vector<std::string> positionalsOf(const std::string& line)
{
    // The description stands after a gap of blanks.
    std::istringstream words(line.substr(0, line.find("  ")));
    std::vector<std::string> positionals;
    std::string word;
    words >> word;  // the command's name
    // `depth` counts open brackets, and `optionGroup` tells whether the outermost one began with
    // an option. In "[--out DIR] MODULE", "[--out" opens an option group, "DIR]" is skipped as
    // part of it and closes it, and MODULE is kept.
    int depth = 0;
    bool optionGroup = false;
    while (words >> word) {
        if (word.front() == '[') {
            // Only the outermost bracket decides: "[KEY]" has no '-' after its bracket, so KEY
            // stays a positional even though it is optional.
            if (depth++ == 0)
                optionGroup = word.size() > 1 && word[1] == '-';
        }
        std::string bare;
        for (char c : word)
            if (c != '[' && c != ']')
                bare += c;
        // The closing brackets are counted before the word is judged, but `optionGroup` is cleared
        // only afterwards, so the last word of an option group is still left out.
        depth -= int(std::count(word.begin(), word.end(), ']'));
        if (optionGroup || bare.empty() || isOptionWord(bare)) {
            if (depth <= 0)
                optionGroup = false;
            continue;
        }
        positionals.push_back(bare);
        if (depth <= 0)
            optionGroup = false;
    }
    return positionals;
}

// The forms of a command: the lines of its usage that start with its name.
std::vector<std::vector<std::string>> formsOf(const CompletionCommand& command)
{
    std::vector<std::vector<std::string>> forms;
    std::istringstream lines(command.usage);
    std::string line;
    // The blank after the name keeps a command from claiming the lines of another whose name
    // merely starts with the same letters.
    while (std::getline(lines, line))
        if (line.compare(0, command.name.size() + 1, command.name + " ") == 0 || line == command.name)
            forms.push_back(positionalsOf(line));
    return forms;
}

// Every option word in a command's texts ("--fps", "-int"), and the placeholder of those that
// take a value ("--out" DIR).
std::map<std::string, std::string> optionsOf(const std::string& text)
{
    std::map<std::string, std::string> options;
    std::istringstream words(text);
    std::string word, previous;
    while (words >> word) {
        std::string bare;
        for (char c : word)
            if (c != '[' && c != ']' && c != ',')
                bare += c;
        // Takes alternatives apart at the bars, so "[-int|-float]" gives both -int and -float.
        for (std::size_t start = 0; start < bare.size();) {
            const std::size_t bar = bare.find('|', start);
            const std::string part = bare.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            // The last character must be a letter, which drops a bare "--". emplace leaves an
            // existing entry alone, so a later mention of an option does not wipe a placeholder
            // found earlier.
            if (isOptionWord(part) && std::isalpha(static_cast<unsigned char>(part.back())))
                options.emplace(part, "");
            start = bar == std::string::npos ? bare.size() : bar + 1;
        }
        // A word made up of capitals right after an option is its value: "--out DIR" maps --out to
        // DIR. `previous` is the whole word before, so after "-int|-float" no option is found and
        // both stay without a value.
        if (isOptionWord(previous) && options.count(previous) && !bare.empty()
            && std::all_of(bare.begin(), bare.end(),
                           [](char c) { return std::isupper(static_cast<unsigned char>(c)); }))
            options[previous] = bare;
        previous = bare;
    }
    return options;
}

// Bundles that were discovered with a problem are not offered.
std::vector<std::string> moduleNames()
{
    std::vector<std::string> names;
    for (const BundleInfo& info : discoverBundles())
        if (info.problem.empty())
            names.push_back(info.moduleName);
    return names;
}

// The host's store has a fixed list of keys; for a module they are the keys its readings report.
std::vector<std::string> keysOf(const std::string& module)
{
    if (module == hostStoreName)
        return {std::begin(hostSettingKeys), std::end(hostSettingKeys)};
    const BundleInfo bundle = findBundle(module);
    std::vector<std::string> keys;
    for (const auto& [key, reading] :
         moduleReadings(bundle, *ScreenSaverDefaults::defaultsForModuleWithName(bundle.moduleName)))
        keys.push_back(key);
    return keys;
}

// What a placeholder of a usage line stands for, given the words typed for the form so far.
std::vector<std::string> candidatesFor(const std::string& placeholder, const std::string& command,
                                       const std::vector<std::string>& form, const std::vector<std::string>& typed,
                                       const std::vector<CompletionCommand>& commands)
{
    if (placeholder == "MODULE") {
        std::vector<std::string> names = moduleNames();
        // The host's own store is offered as a module name for `defaults` alone.
        if (command == "defaults")
            names.push_back(hostStoreName);
        return names;
    }
    if (placeholder == "KEY") {
        // The module is the typed word at the same position as MODULE in the form: with the form
        // read MODULE KEY and "read crawlgrid" typed, i = 1 gives crawlgrid. An option's value
        // comes with an empty form and so gets no keys.
        for (std::size_t i = 0; i < form.size() && i < typed.size(); ++i)
            if (form[i] == "MODULE")
                return keysOf(typed[i]);
        return {};
    }
    if (placeholder == "COMMAND") {
        std::vector<std::string> names;
        for (const CompletionCommand& c : commands)
            names.push_back(c.name);
        return names;
    }
    // The scripts compare their whole answer with these markers, so a marker takes effect only
    // when it is the sole candidate.
    if (placeholder == "DIR")
        return {"@directories"};
    if (placeholder == "FILE")
        return {"@files"};
    if (std::any_of(placeholder.begin(), placeholder.end(),
                    [](char c) { return std::isupper(static_cast<unsigned char>(c)); }))
        return {};  // a value to type: N, ID, VALUE
    // Without capitals the placeholder is literal text: "bash|zsh" offers bash and zsh.
    std::vector<std::string> literals;
    std::istringstream parts(placeholder);
    for (std::string part; std::getline(parts, part, '|');)
        literals.push_back(part);
    return literals;
}

// The words to offer for word `index` of `words` (words[0] is the program).
std::set<std::string> candidates(std::size_t index, const std::vector<std::string>& words,
                                 const std::vector<CompletionCommand>& commands, const std::string& commonOptions)
{
    const std::map<std::string, std::string> common = optionsOf(commonOptions);
    const std::string current = index < words.size() ? words[index] : "";
    const auto valueOf = [](const std::map<std::string, std::string>& options, const std::string& word) {
        const auto found = options.find(word);
        return found == options.end() ? std::string() : found->second;
    };
    // The command, and the positional words typed before the current one.
    const CompletionCommand* command = nullptr;
    std::map<std::string, std::string> options = common;
    std::vector<std::string> typed;
    // Starts at 1 to pass over the program's name and stops before the word being completed.
    for (std::size_t i = 1; i < index && i < words.size(); ++i) {
        if (isOptionWord(words[i])) {
            // Skipping the value keeps it from being taken for the command or a positional: after
            // "--out pics", pics is not counted.
            if (!valueOf(options, words[i]).empty())
                ++i;  // its value
            continue;
        }
        if (!command) {
            for (const CompletionCommand& c : commands)
                if (c.name == words[i])
                    command = &c;
            if (!command)
                return {};
            // The command's own options become known only once its name is read; before that, only
            // the common ones can take a value. insert keeps the common entry when both define the
            // same option.
            const std::map<std::string, std::string> own = optionsOf(command->usage + "\n" + command->options);
            options.insert(own.begin(), own.end());
        } else {
            typed.push_back(words[i]);
        }
    }
    std::set<std::string> offered;
    // When the word before is an option that takes a value, nothing but that value is offered. A
    // placeholder such as N yields an empty answer rather than falling through to options or
    // positionals.
    if (index >= 2 && index - 1 < words.size()) {
        const std::string value = valueOf(options, words[index - 1]);
        if (!value.empty() && isOptionWord(words[index - 1])) {
            for (const std::string& c : candidatesFor(value, command ? command->name : "", {}, {}, commands))
                offered.insert(c);
            return offered;
        }
    }
    // All options are returned whatever has been typed of the current one; the shell narrows them
    // by prefix.
    if (isOptionWord(current)) {
        for (const auto& [option, value] : options)
            offered.insert(option);
        return offered;
    }
    if (!command) {
        for (const CompletionCommand& c : commands)
            offered.insert(c.name);
        return offered;
    }
    for (const std::vector<std::string>& form : formsOf(*command)) {
        // A form needs a position left for the current word, which also keeps form[typed.size()]
        // below in range.
        bool matches = typed.size() < form.size();
        // A placeholder with capitals accepts whatever was typed, while literal text must match
        // one alternative in full. The added bars ensure that: "|bash|zsh|" contains "|zsh|" but
        // not "|sh|".
        for (std::size_t i = 0; matches && i < typed.size(); ++i)
            if (!std::any_of(form[i].begin(), form[i].end(),
                             [](char c) { return std::isupper(static_cast<unsigned char>(c)); }))
                matches = ("|" + form[i] + "|").find("|" + typed[i] + "|") != std::string::npos;
        if (!matches)
            continue;
        try {
            for (const std::string& c : candidatesFor(form[typed.size()], command->name, form, typed, commands))
                offered.insert(c);
        } catch (const UsageError&) {
            // A module that is not installed has no keys to offer.
        }
    }
    return offered;
}

}  // namespace

int completionCommand(Arguments& args, const std::vector<CompletionCommand>& commands, const std::string& commonOptions)
{
    const std::string what = args.takePositional("shell (bash or zsh)");
    if (what == "bash" || what == "zsh") {
        args.expectEnd();
        std::fputs(what == "bash" ? bashScript : zshScript, stdout);
        return 0;
    }
    if (what != "candidates")
        throw UsageError("unknown shell " + inQuotes(what) + " (bash or zsh)");
    const std::string position = args.takePositional("word index");
    std::vector<std::string> words;
    while (std::optional<std::string> word = args.takeOptionalPositional())
        words.push_back(*word);
    char* end = nullptr;
    // strtoul stops at the first character that is not part of the number, so "2x" leaves `end` at
    // the x and is refused. An empty word leaves `end` at the terminator and needs its own test.
    const unsigned long index = std::strtoul(position.c_str(), &end, 10);
    if (position.empty() || *end != '\0')
        throw UsageError("the word index " + inQuotes(position) + " is not a number");
    // The set gives the words sorted and without duplicates, even when several forms offer the
    // same one.
    for (const std::string& word : candidates(index, words, commands, commonOptions))
        std::printf("%s\n", word.c_str());
    return 0;
}
