-- Schema of the joseki tree database "vemu_joseki_v2.db".
-- The store runs this script every time it opens a database. Every statement creates only what
-- is missing, so an existing database, the shipped one included, is left unchanged.

-- One row per move; the tree is kept as first-child / next-sibling links. Colour is not stored:
-- it follows the depth of the move (Black at even depth).
CREATE TABLE IF NOT EXISTS joseki_moves (
    move_id INTEGER PRIMARY KEY,
    x INTEGER NOT NULL,
    y INTEGER NOT NULL,
    parent_id INTEGER REFERENCES joseki_moves(move_id) ON DELETE CASCADE,
    first_child_id INTEGER,
    next_sibling_id INTEGER,
    move_quality TEXT DEFAULT 'norm',
    position_eval TEXT DEFAULT 'even',
    comment_key TEXT,
    position_hash TEXT NOT NULL,
    possible_tenuki INTEGER DEFAULT 0,
    shicho_breaker INTEGER DEFAULT 0
);

CREATE INDEX IF NOT EXISTS idx_joseki_moves_parent ON joseki_moves(parent_id);
CREATE INDEX IF NOT EXISTS idx_joseki_moves_hash ON joseki_moves(position_hash);

-- Comments by key and language.
CREATE TABLE IF NOT EXISTS joseki_comments (
    comment_key TEXT NOT NULL,
    language TEXT NOT NULL DEFAULT 'EN',
    short_comment TEXT,
    full_comment TEXT,
    UNIQUE (comment_key, language)
);

-- View statistics, at most one row per move.
CREATE TABLE IF NOT EXISTS joseki_statistics (
    move_id INTEGER NOT NULL UNIQUE,
    view_count INTEGER NOT NULL DEFAULT 0,
    last_viewed TEXT
);

-- Sources of variations, one per move and language.
CREATE TABLE IF NOT EXISTS joseki_sources (
    move_id INTEGER NOT NULL,
    language TEXT NOT NULL DEFAULT 'EN',
    source_text TEXT,
    UNIQUE (move_id, language)
);

-- Further parents of moves whose position is reached by another move order.
CREATE TABLE IF NOT EXISTS joseki_transpositions (
    move_id INTEGER NOT NULL,
    alternative_parent_id INTEGER NOT NULL,
    UNIQUE (move_id, alternative_parent_id)
);

CREATE INDEX IF NOT EXISTS idx_joseki_transpositions_parent
    ON joseki_transpositions(alternative_parent_id);
