-- Time, size and conflicts on the cloud tables.
--
-- Time: no row's updated_at lies ahead of the server's clock. A write that names a later time
-- (a computer whose clock runs ahead, or 'infinity') is stored with the server's time instead, so
-- that no computer can freeze a row for the others; rows already in the future come back to now.
--
-- Size: a note's stored text is at most 96 KiB (a note of 64 KiB once sealed and encoded), a
-- scan's JSON at most 16 MiB; the refusal carries a message the application shows as it stands.
--
-- Conflicts: every row carries a revision that the database raises by one on each write. The
-- application writes through save_notes and save_scans, naming for each row the revision it last
-- saw; a row that has changed since is not written and comes back as a conflict with the cloud's
-- copy, so that no edit is replaced without the user seeing both. Plain upserts of the tables
-- keep the keep-newer rule, for the application's earlier versions: a copy older than the stored
-- row is not written, and the upsert returns no row for it.

-- The old trigger would drop the corrections below as older than the rows they correct.
drop trigger scans_keep_newer_row on public.scans;
drop trigger notes_keep_newer_row on public.notes;
drop function public.keep_newer_row();

update public.scans set updated_at = now() where updated_at > now();
update public.scans set deleted_at = now() where deleted_at > now();
update public.notes set updated_at = now() where updated_at > now();
update public.notes set deleted_at = now() where deleted_at > now();

alter table public.scans add column revision bigint not null default 1;
alter table public.notes add column revision bigint not null default 1;

-- The bounds hold whatever writes the row. NOT VALID: rows stored before the bounds existed stay
-- readable as they are (their owner can still replace or delete them); every new write is checked.
alter table public.notes
  add constraint notes_note_size check (octet_length(note) <= 98304) not valid,
  add constraint notes_note_key_size check (octet_length(note_key) <= 1024) not valid;
alter table public.scans
  add constraint scans_scan_json_size check (octet_length(scan_json::text) <= 16777216) not valid,
  add constraint scans_local_scan_id_size check (octet_length(local_scan_id) <= 1024) not valid,
  add constraint scans_machine_name_size check (octet_length(machine_name) <= 1024) not valid,
  add constraint scans_platform_size check (octet_length(platform) <= 1024) not valid;

-- The helpers live in a schema of their own, which the REST interface does not serve; signed-in
-- users run them only through the triggers and the two functions below.
create schema if not exists private;
revoke all on schema private from public;
grant usage on schema private to authenticated;

-- The server's clock to the millisecond, as the application writes its own times.
create function private.server_time() returns timestamptz
language sql volatile
set search_path = ''
as $$
  select date_trunc('milliseconds', clock_timestamp())
$$;

-- Refuses a value larger than its column takes, with the text the application shows. PT413 is
-- the REST interface's way to answer 413 Payload Too Large.
create function private.refuse_if_larger(size bigint, limit_bytes bigint, message text, detail text)
returns void
language plpgsql immutable
set search_path = ''
as $$
begin
  if size > limit_bytes then
    raise exception using errcode = 'PT413', message = message,
      detail = format('%s is %s bytes; at most %s are taken.', detail, size, limit_bytes);
  end if;
end;
$$;

create function private.refuse_large_note(note text) returns void
language sql immutable
set search_path = ''
as $$
  select private.refuse_if_larger(octet_length(note), 98304, 'A note can hold at most 64 KB in the cloud.', 'The note')
$$;

create function private.refuse_large_scan(scan_json jsonb) returns void
language sql immutable
set search_path = ''
as $$
  select private.refuse_if_larger(octet_length(scan_json::text), 16777216,
    'A scan can hold at most 16 MB in the cloud.', 'The scan''s JSON')
$$;

-- Before every insert and update of a row: the bounds, nothing to do for an unchanged copy, the
-- server's time as the latest a row can name, the keep-newer rule and the revision.
create function private.stamp_row_write() returns trigger
language plpgsql
set search_path = ''
as $$
declare
  latest timestamptz := private.server_time();
begin
  if tg_table_name = 'notes' then
    perform private.refuse_large_note(new.note);
    perform private.refuse_if_larger(octet_length(new.note_key), 1024,
      'A note''s key can be at most 1 KB long.', 'The note key');
  else
    perform private.refuse_large_scan(new.scan_json);
    perform private.refuse_if_larger(octet_length(new.local_scan_id), 1024,
      'A scan''s id can be at most 1 KB long.', 'The scan id');
    perform private.refuse_if_larger(octet_length(new.machine_name), 1024,
      'A scan''s machine name can be at most 1 KB long.', 'The machine name');
    perform private.refuse_if_larger(octet_length(new.platform), 1024,
      'A scan''s platform can be at most 1 KB long.', 'The platform');
  end if;
  if tg_op = 'UPDATE' then
    -- An upload of what the row already holds (an earlier version re-sends every note and scan
    -- on each sync) changes nothing, not even the revision, so that it makes no conflict.
    if tg_table_name = 'notes' then
      if new.note = old.note and (new.deleted_at is null) = (old.deleted_at is null) then
        return old;
      end if;
    elsif new.machine_name is not distinct from old.machine_name
        and new.platform is not distinct from old.platform
        and new.scanned_at is not distinct from old.scanned_at
        and new.plugin_count = old.plugin_count
        and new.scan_json = old.scan_json
        and (new.deleted_at is null) = (old.deleted_at is null) then
      return old;
    end if;
    -- The stored row's own time is allowed even when the clock is behind it (a write in the same
    -- millisecond, or a clock stepped back), so that no write has to move a row back in time.
    latest := greatest(latest, old.updated_at);
  end if;
  new.updated_at := least(coalesce(new.updated_at, latest), latest);
  if new.deleted_at is not null then
    new.deleted_at := least(new.deleted_at, latest);
  end if;
  if tg_op = 'INSERT' then
    new.revision := 1;
    return new;
  end if;
  -- An upload older than the stored row leaves it as it is, and so is missing from what the
  -- statement returns. Equal times let the upload through.
  if new.updated_at < old.updated_at then
    return null;
  end if;
  new.revision := old.revision + 1;
  return new;
end;
$$;

create trigger scans_stamp_row_write
  before insert or update on public.scans
  for each row execute function private.stamp_row_write();

create trigger notes_stamp_row_write
  before insert or update on public.notes
  for each row execute function private.stamp_row_write();

-- The checked writes' input: a JSON array of objects, each read with the member types it needs.
create function private.refuse_change(message text) returns void
language plpgsql immutable
set search_path = ''
as $$
begin
  raise exception using errcode = '22023', message = message;
end;
$$;

create function private.change_member(change jsonb, member text, kind text, required boolean)
returns jsonb
language plpgsql immutable
set search_path = ''
as $$
declare
  value jsonb := change -> member;
begin
  if value is null or jsonb_typeof(value) = 'null' then
    if required then
      perform private.refuse_change(format('Each change needs "%s".', member));
    end if;
    return null;
  end if;
  if kind <> 'any' and jsonb_typeof(value) <> kind then
    perform private.refuse_change(format('"%s" must be a JSON %s.', member, kind));
  end if;
  return value;
end;
$$;

-- How many changes the list holds; refused unless it is a list.
create function private.change_count(changes jsonb) returns integer
language plpgsql immutable
set search_path = ''
as $$
begin
  if jsonb_typeof(changes) is distinct from 'array' then
    perform private.refuse_change('"changes" must be a JSON array.');
  end if;
  return jsonb_array_length(changes);
end;
$$;

-- The revision a change was made from: a whole number, or none when the client has seen no
-- cloud row of that key.
create function private.change_base_revision(change jsonb) returns bigint
language plpgsql immutable
set search_path = ''
as $$
declare
  value jsonb := private.change_member(change, 'base_revision', 'number', false);
begin
  if value is null then
    return null;
  end if;
  if (value #>> '{}') !~ '^[0-9]{1,18}$' then
    perform private.refuse_change('"base_revision" must be a whole number.');
  end if;
  return (value #>> '{}')::bigint;
end;
$$;

-- Writes note changes, each only when its row is still at the revision the client saw. Answers
-- one row per change, in order: "saved" with the row as now stored, or "conflict" with the
-- cloud's copy, which is left as it was.
create function public.save_notes(changes jsonb)
returns table (
  note_key text,
  outcome text,
  note text,
  revision bigint,
  updated_at timestamptz,
  deleted_at timestamptz
)
language plpgsql
set search_path = ''
as $$
#variable_conflict use_column
declare
  caller constant uuid := auth.uid();
  position integer;
  change jsonb;
  key text;
  content text;
  deleting boolean;
  base bigint;
  stored public.notes;
  written public.notes;
  now_here timestamptz;
begin
  if caller is null then
    raise exception using errcode = '42501', message = 'Sign in to sync notes to the cloud.';
  end if;
  for position in 0 .. private.change_count(changes) - 1 loop
    change := changes -> position;
    if jsonb_typeof(change) <> 'object' then
      perform private.refuse_change('Each change must be a JSON object.');
    end if;
    key := private.change_member(change, 'note_key', 'string', true) #>> '{}';
    deleting := coalesce((private.change_member(change, 'deleted', 'boolean', false))::boolean, false);
    content := coalesce(private.change_member(change, 'note', 'string', not deleting) #>> '{}', '');
    if deleting then
      content := '';
    end if;
    perform private.refuse_large_note(content);
    base := private.change_base_revision(change);
    now_here := private.server_time();

    select * into stored from public.notes as n
      where n.user_id = caller and n.note_key = key for update;
    if not found then
      insert into public.notes as n (user_id, note_key, note, updated_at, deleted_at)
        values (caller, key, content, now_here, case when deleting then now_here end)
        on conflict on constraint notes_user_id_note_key_key do nothing
        returning n.* into written;
      if found then
        return query select written.note_key, 'saved', written.note, written.revision,
          written.updated_at, written.deleted_at;
        continue;
      end if;
      -- Another request made the row meanwhile: it is a change this client has not seen.
      select * into stored from public.notes as n
        where n.user_id = caller and n.note_key = key for update;
    end if;

    if stored.note = content and (stored.deleted_at is not null) = deleting then
      -- Already so, e.g. a retry of a write whose answer was lost: nothing to write.
      return query select stored.note_key, 'saved', stored.note, stored.revision,
        stored.updated_at, stored.deleted_at;
    elsif stored.revision = base then
      update public.notes as n
        set note = content,
            updated_at = greatest(now_here, stored.updated_at),
            deleted_at = case when deleting then greatest(now_here, stored.updated_at) end
        where n.id = stored.id
        returning n.* into written;
      if not found then
        raise exception 'The note % could not be written.', key;
      end if;
      return query select written.note_key, 'saved', written.note, written.revision,
        written.updated_at, written.deleted_at;
    else
      return query select stored.note_key, 'conflict', stored.note, stored.revision,
        stored.updated_at, stored.deleted_at;
    end if;
  end loop;
end;
$$;

-- Writes scan changes as save_notes writes notes. A member a change leaves out keeps its stored
-- value (or the column's default for a new row), so that a deletion needs only the scan's id.
create function public.save_scans(changes jsonb)
returns table (
  local_scan_id text,
  outcome text,
  machine_name text,
  platform text,
  scanned_at timestamptz,
  plugin_count integer,
  scan_json jsonb,
  revision bigint,
  updated_at timestamptz,
  deleted_at timestamptz
)
language plpgsql
set search_path = ''
as $$
#variable_conflict use_column
declare
  caller constant uuid := auth.uid();
  position integer;
  change jsonb;
  scan_id text;
  deleting boolean;
  base bigint;
  wanted public.scans;
  stored public.scans;
  written public.scans;
  now_here timestamptz;
  count_value jsonb;
  stored_found boolean;
begin
  if caller is null then
    raise exception using errcode = '42501', message = 'Sign in to sync scans to the cloud.';
  end if;
  for position in 0 .. private.change_count(changes) - 1 loop
    change := changes -> position;
    if jsonb_typeof(change) <> 'object' then
      perform private.refuse_change('Each change must be a JSON object.');
    end if;
    scan_id := private.change_member(change, 'local_scan_id', 'string', true) #>> '{}';
    deleting := coalesce((private.change_member(change, 'deleted', 'boolean', false))::boolean, false);
    base := private.change_base_revision(change);
    count_value := private.change_member(change, 'plugin_count', 'number', false);
    if count_value is not null and (count_value #>> '{}') !~ '^[0-9]{1,9}$' then
      perform private.refuse_change('"plugin_count" must be a whole number.');
    end if;
    now_here := private.server_time();

    select * into stored from public.scans as s
      where s.user_id = caller and s.local_scan_id = scan_id for update;
    stored_found := found;
    -- The row this change asks for: the stored one (or the columns' defaults) with the given members.
    if stored_found then
      wanted := stored;
    else
      wanted.machine_name := null;
      wanted.platform := null;
      wanted.scanned_at := null;
      wanted.plugin_count := 0;
      wanted.scan_json := '{}'::jsonb;
    end if;
    if change ? 'machine_name' then
      wanted.machine_name := private.change_member(change, 'machine_name', 'string', false) #>> '{}';
    end if;
    if change ? 'platform' then
      wanted.platform := private.change_member(change, 'platform', 'string', false) #>> '{}';
    end if;
    if change ? 'scanned_at' then
      wanted.scanned_at := (private.change_member(change, 'scanned_at', 'string', false) #>> '{}')::timestamptz;
    end if;
    if count_value is not null then
      wanted.plugin_count := (count_value #>> '{}')::integer;
    end if;
    if change ? 'scan_json' then
      wanted.scan_json := coalesce(private.change_member(change, 'scan_json', 'any', false), '{}'::jsonb);
      perform private.refuse_large_scan(wanted.scan_json);
    end if;

    if not stored_found then
      insert into public.scans as s
          (user_id, local_scan_id, machine_name, platform, scanned_at, plugin_count, scan_json,
           updated_at, deleted_at)
        values (caller, scan_id, wanted.machine_name, wanted.platform, wanted.scanned_at,
          wanted.plugin_count, wanted.scan_json, now_here, case when deleting then now_here end)
        on conflict on constraint scans_user_id_local_scan_id_key do nothing
        returning s.* into written;
      if found then
        return query select written.local_scan_id, 'saved', written.machine_name, written.platform,
          written.scanned_at, written.plugin_count, written.scan_json, written.revision,
          written.updated_at, written.deleted_at;
        continue;
      end if;
      select * into stored from public.scans as s
        where s.user_id = caller and s.local_scan_id = scan_id for update;
      -- Members the change left out are those of the row another request made.
      wanted := stored;
    end if;

    if stored.machine_name is not distinct from wanted.machine_name
        and stored.platform is not distinct from wanted.platform
        and stored.scanned_at is not distinct from wanted.scanned_at
        and stored.plugin_count = wanted.plugin_count
        and stored.scan_json = wanted.scan_json
        and (stored.deleted_at is not null) = deleting then
      return query select stored.local_scan_id, 'saved', stored.machine_name, stored.platform,
        stored.scanned_at, stored.plugin_count, stored.scan_json, stored.revision,
        stored.updated_at, stored.deleted_at;
    elsif stored.revision = base then
      update public.scans as s
        set machine_name = wanted.machine_name,
            platform = wanted.platform,
            scanned_at = wanted.scanned_at,
            plugin_count = wanted.plugin_count,
            scan_json = wanted.scan_json,
            updated_at = greatest(now_here, stored.updated_at),
            deleted_at = case when deleting then greatest(now_here, stored.updated_at) end
        where s.id = stored.id
        returning s.* into written;
      if not found then
        raise exception 'The scan % could not be written.', scan_id;
      end if;
      return query select written.local_scan_id, 'saved', written.machine_name, written.platform,
        written.scanned_at, written.plugin_count, written.scan_json, written.revision,
        written.updated_at, written.deleted_at;
    else
      return query select stored.local_scan_id, 'conflict', stored.machine_name, stored.platform,
        stored.scanned_at, stored.plugin_count, stored.scan_json, stored.revision,
        stored.updated_at, stored.deleted_at;
    end if;
  end loop;
end;
$$;

-- Only signed-in users run the helpers (inside the triggers and the two functions) and write
-- through the two functions.
revoke all on function
  private.server_time(),
  private.refuse_if_larger(bigint, bigint, text, text),
  private.stamp_row_write(),
  private.refuse_change(text),
  private.change_member(jsonb, text, text, boolean),
  private.change_count(jsonb),
  private.refuse_large_note(text),
  private.refuse_large_scan(jsonb),
  private.change_base_revision(jsonb),
  public.save_notes(jsonb),
  public.save_scans(jsonb)
  from public, anon, authenticated;
grant execute on function
  private.server_time(),
  private.refuse_if_larger(bigint, bigint, text, text),
  private.refuse_change(text),
  private.change_member(jsonb, text, text, boolean),
  private.change_count(jsonb),
  private.refuse_large_note(text),
  private.refuse_large_scan(jsonb),
  private.change_base_revision(jsonb),
  public.save_notes(jsonb),
  public.save_scans(jsonb)
  to authenticated;
