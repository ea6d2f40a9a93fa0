-- Makes one user's guide out of the reference (gridgen.md): pandoc runs it
-- with the metadata `guide` set to man, readme, windows, dos or web.
--
-- A Div or Span marked with a platform (linux, windows, dos) or a guide
-- (man, readme) is kept only in the guides it names; the man page and the
-- README are the guides of Linux. Whatever is left empty by that (a list
-- item, a definition whose term is gone, a heading) goes too. Then each
-- writer gets what it renders well: the man page bold commands and .EX
-- examples that mandoc reads without a warning, the README tables for the
-- lists marked with `columns`, the plain texts underlined headings. The
-- page's guide (web) is short: it takes only the parts marked .web, since
-- the rest is about a program started from a command line.

local guide
local version = ""

local PLATFORM = { man = "linux", readme = "linux", windows = "windows", dos = "dos", web = "web" }
local MARKS = { linux = true, windows = true, dos = true, man = true, readme = true, web = true }

local function wanted(attr)
  local marked = false
  for _, class in ipairs(attr.classes) do
    if MARKS[class] then
      marked = true
      if class == guide or class == PLATFORM[guide] then return true end
    end
  end
  return not marked
end

local function empty(blocks)
  return pandoc.utils.stringify(blocks):match("^%s*$") ~= nil
end

-- Blanks left twice, or at either end, where a marked span was dropped.
local function tidy(inlines)
  local out = pandoc.List()
  for _, el in ipairs(inlines) do
    local blank = el.t == "Space" or el.t == "SoftBreak"
    local last = out[#out]
    local last_blank = last ~= nil and (last.t == "Space" or last.t == "SoftBreak")
    if not (blank and (last == nil or last_blank)) then out:insert(el) end
  end
  while #out > 0 and (out[#out].t == "Space" or out[#out].t == "SoftBreak") do out:remove(#out) end
  return out
end

-- @VERSION@ in any text is the project's version.
local function versioned(el)
  el.text = el.text:gsub("@VERSION@", version)
  return el
end

-- A marked part for another guide goes; one for this guide gives up its
-- wrapping, but for a list that the README makes a table of.
local function marked(el)
  if not wanted(el.attr) then return {} end
  if el.attr.attributes.columns then return nil end
  return el.content
end

local choose = {
  Span = marked,
  Str = versioned,
  Code = versioned,
  CodeBlock = versioned,
  -- The source's own notes to its editors.
  RawBlock = function(el)
    if el.format == "html" and el.text:match("^<!%-%-") then return {} end
  end,
}

local function keep_items(items)
  local kept = pandoc.List()
  for _, item in ipairs(items) do
    if not empty(item) then kept:insert(item) end
  end
  return kept
end

-- A paragraph or heading without its dropped spans, or none when nothing
-- is left.
local function tidy_block(el)
  el.content = tidy(el.content)
  if #el.content == 0 then return {} end
  return el
end

local prune = {
  Div = marked,
  Para = tidy_block,
  Plain = tidy_block,
  Header = tidy_block,
  BulletList = function(el)
    el.content = keep_items(el.content)
    if #el.content == 0 then return {} end
    return el
  end,
  DefinitionList = function(el)
    local kept = pandoc.List()
    for _, item in ipairs(el.content) do
      local term = tidy(item[1])
      if #term > 0 then kept:insert({ term, item[2] }) end
    end
    if #kept == 0 then return {} end
    el.content = kept
    return el
  end,
}

-- The man page: commands and names in bold, never hyphenated, with real
-- minus signs, and examples as .EX blocks.
local function man_escape(text)
  return (text:gsub("\\", "\\e"):gsub("%-", "\\-"):gsub("'", "\\(aq"):gsub("^%.", "\\&."))
end

local man = {
  Code = function(el)
    local words = man_escape(el.text):gsub("([^ ]+)", "\\%%%1")
    return pandoc.Strong({ pandoc.RawInline("man", words) })
  end,
  CodeBlock = function(el)
    local lines = {}
    for line in (el.text .. "\n"):gmatch("(.-)\n") do
      lines[#lines + 1] = man_escape(line)
    end
    return pandoc.RawBlock("man", ".IP\n.EX\n" .. table.concat(lines, "\n") .. "\n.EE")
  end,
  Div = function(el)
    return el.content
  end,
}

-- The README: a list marked `columns="A|B"` becomes a table with those
-- headings, each term in its first column.
local function split(text)
  local parts = {}
  for part in text:gmatch("[^|]+") do parts[#parts + 1] = { pandoc.Plain(pandoc.Str(part)) } end
  return parts
end

local readme = {
  Header = function(el)
    if not el.classes:includes("title") then el.level = el.level + 1 end
    return el
  end,
  Div = function(el)
    local columns = el.attr.attributes.columns
    local list = el.content[1]
    if not columns or #el.content ~= 1 or list.t ~= "DefinitionList" then return el.content end
    local rows = {}
    for _, item in ipairs(list.content) do
      local definition = item[2][1]
      if #item[2] ~= 1 or #definition ~= 1 then error("a table row takes one paragraph: " .. pandoc.utils.stringify(item[1])) end
      rows[#rows + 1] = { { pandoc.Plain(item[1]) }, { pandoc.Plain(definition[1].content) } }
    end
    local simple = pandoc.SimpleTable({}, { pandoc.AlignDefault, pandoc.AlignDefault }, { 0, 0 }, split(columns), rows)
    return pandoc.utils.from_simple_table(simple)
  end,
}

-- The plain texts: the title underlined with =, each section with -, two
-- empty lines before a section.
local plain = {
  -- A name or a command stands out by itself; a phrase gets quotes.
  Code = function(el)
    if el.text:find(" ", 1, true) then return pandoc.Str('"' .. el.text .. '"') end
    return pandoc.Str(el.text)
  end,
  Header = function(el)
    local text = pandoc.utils.stringify(el.content)
    if el.level == 1 and el.classes:includes("title") then
      return pandoc.RawBlock("plain", text .. "\n" .. string.rep("=", #text))
    elseif el.level == 1 then
      return pandoc.RawBlock("plain", "\n" .. text .. "\n" .. string.rep("-", #text))
    end
    return pandoc.RawBlock("plain", text)
  end,
  Div = function(el)
    return el.content
  end,
}

-- Then any other list of terms: a list whose items begin with their term.
local readme_terms = {
  DefinitionList = function(el)
    local items = pandoc.List()
    for _, item in ipairs(el.content) do
      local blocks = pandoc.List()
      for _, definition in ipairs(item[2]) do blocks:extend(definition) end
      local first = blocks[1]
      if first and (first.t == "Para" or first.t == "Plain") then
        local lead = pandoc.List(item[1])
        lead:insert(pandoc.Str(":"))
        lead:insert(pandoc.Space())
        first.content = lead .. first.content
      end
      items:insert(blocks)
    end
    return pandoc.BulletList(items)
  end,
}

local writer = { man = { man }, readme = { readme, readme_terms }, windows = { plain }, dos = { plain }, web = { plain } }

-- The page's guide: the top-level parts marked for it, nothing unmarked.
local only_marked = {
  Pandoc = function(doc)
    if guide ~= "web" then return nil end
    local kept = pandoc.List()
    for _, block in ipairs(doc.blocks) do
      if block.t == "Div" and block.classes:includes("web") then kept:insert(block) end
    end
    doc.blocks = kept
    return doc
  end,
}

return {
  {
    Meta = function(meta)
      guide = pandoc.utils.stringify(meta.guide or "")
      if not PLATFORM[guide] then error("no guide named " .. guide) end
      version = pandoc.utils.stringify(meta.version or "")
    end,
  },
  only_marked,
  choose,
  prune,
  {
    Pandoc = function(doc)
      for _, filter in ipairs(writer[guide]) do doc = doc:walk(filter) end
      return doc
    end,
  },
}
